#pragma once
// The login as the program runs it: the service address worked out from the settings and
// the environment, the settings kept in the program's store after a successful login, and
// the update started by the given launcher. Main thread only.

#include "screens/login_screen.h"

namespace registry {
class Store;
}

namespace screens {

// `settingsStore` none: nothing is kept. `launcher` none: no update is ever started.
[[nodiscard]] LoginServices programLoginServices(registry::Store* settingsStore, shell::UpdateLauncher* launcher);

}  // namespace screens
