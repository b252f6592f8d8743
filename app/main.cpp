// Program entry: the real backends handed to the program's start-up, which runs in its
// fixed order and gives the exit status.

#include "app/desktop_program.h"
#include "platform/registry/store.h"
#include "platform/shell/shell.h"

int main() {
    app::DesktopProgram program(shell::startFolder(), registry::userConfigFolder());
    return app::runProgram(program.parts);
}
