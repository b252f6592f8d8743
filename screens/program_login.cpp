#include "screens/program_login.h"

#include <cstdlib>

#include "app/settings.h"
#include "app/settings_storage.h"
#include "platform/base/log.h"

namespace screens {

LoginServices programLoginServices(registry::Store* settingsStore, shell::UpdateLauncher* launcher) {
    LoginServices services;
    // Read once per run: a service named in the environment is never written to the settings.
    services.service =
        chooseServiceAddress(app::globalSettings().serviceHost, std::getenv(kServiceEnvironmentVariable));
    services.launcher = launcher;
    if (settingsStore != nullptr) {
        services.saveSettings = [settingsStore] {
            if (!app::saveSettings(app::globalSettings(), *settingsStore)) {
                qxlog::write(qxlog::Level::Error, "login", "the settings could not be saved");
            }
        };
    }
    return services;
}

}  // namespace screens
