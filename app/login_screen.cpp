/*
 * Names the login screen's background; everything else comes from Screen.
 */
#include "app/login_screen.h"

namespace app {

LoginScreen::LoginScreen() { backgroundName = ".\\loginscreen.jpg"; }

}  // namespace app
