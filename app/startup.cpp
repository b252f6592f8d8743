/*
 * Puts start-up failures and a missing joystick to the user, with captions and texts from the
 * language table. Each box goes through one helper, which computes an answer itself when no
 * message box service is set. The joystick check loops between the box and the input engine until
 * the joystick is found or the user decides.
 */
#include "app/startup.h"

#include <cstdio>

#include "app/language_entries.h"
#include "app/language_table.h"
#include "app/services.h"
#include "app/settings.h"
#include "app/startup_rules.h"
#include "engine/input/input_engine.h"
#include "platform/window/message_box.h"

namespace app {

namespace {

window::BoxAnswer ask(const std::string& text, window::BoxButtons buttons, window::BoxIcon icon) {
    window::MessageBoxes* boxes = services().boxes;
    // With no service to show the box, callers go on as if the user had picked the answer computed
    // from the button set.
    if (boxes == nullptr) return window::safestAnswer(buttons);
    return boxes->show(languageTable().entry(lang::kTitle), text, buttons, icon);
}
}  // namespace

std::string formatStartupError(const std::string& text, Status status) {
    // The scratch buffer's size; a longer text is cut, never overrun.
    char buffer[8192];
    // The status number and text come last, so they are what an overlong text pushes out. The
    // status text itself is held to 511 characters. snprintf ends the buffer with a null even when
    // it cuts, so the return is a valid string.
    std::snprintf(buffer, sizeof buffer, "%s \n\nError #:  %d   \"%.511s\"", text.c_str(), static_cast<int>(status),
                  statusText(status));
    return buffer;
}

void showStartupError(int languageEntry, Status status) {
    (void)ask(formatStartupError(languageTable().entry(languageEntry), status), window::BoxButtons::Ok,
              window::BoxIcon::Stop);
}

bool checkJoystickPresent() {
    input::InputEngine* in = services().input;
    const Settings& s = globalSettings();
    // The count is read again each round, so a joystick found by Retry ends the loop without
    // another question. Without an input engine the count is 0 and a selected joystick is taken as
    // missing.
    while (selectedJoystickMissing(s, in != nullptr ? in->joystickCount() : 0)) {
        switch (ask(languageTable().entry(lang::kJoystickMissing), window::BoxButtons::AbortRetryIgnore,
                    window::BoxIcon::Question)) {
            case window::BoxAnswer::Retry:
                // Nothing can be reopened without an input engine: the count would stay 0 and the
                // question would come back forever, so Retry ends the program like Abort.
                if (in == nullptr) return true;
                in->releaseJoysticks();
                // None attached is an answer too: the question comes again.
                (void)in->openJoysticks();
                break;
            case window::BoxAnswer::Ignore: return false;
            // Abort and every answer not named above end the program.
            default: return true;
        }
    }
    return false;
}

}  // namespace app
