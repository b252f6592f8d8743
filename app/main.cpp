// Program entry: the real backends handed to the program's start-up, which runs in its
// fixed order and gives the exit status. The first screen is the login, inside whose run
// every other screen runs.

#include "app/desktop_program.h"
#include "platform/registry/store.h"
#include "platform/shell/shell.h"
#include "platform/shell/update.h"
#include "screens/login_screen.h"
#include "screens/program_login.h"

int main() {
    app::DesktopProgram program(shell::startFolder(), registry::userConfigFolder());
    shell::SpawnUpdateLauncher launcher;
    registry::Store* store = program.parts.settingsStore;
    program.parts.runFirstScreen = [store, &launcher] {
        screens::LoginScreen login(screens::programLoginServices(store, &launcher));
        (void)login.run();
    };
    return app::runProgram(program.parts);
}
