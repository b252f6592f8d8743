#pragma once
// The program's first screen: every other screen and every match runs inside its run.
// For now its background alone, which Escape leaves. Main thread only.

#include "app/screen.h"

namespace app {

class LoginScreen : public Screen {
public:
    LoginScreen();
};

}  // namespace app
