/*
 * Converts a box's texts to UTF-8 before the backend sees them, and holds the scripted backend and
 * the fallback answers.
 */
#include "platform/window/message_box.h"

#include "platform/base/windows1252.h"

namespace window {

BoxAnswer MessageBoxes::show(const std::string& caption, const std::string& text, BoxButtons buttons,
                             BoxIcon icon) {
    return showUtf8(encoding::utf8FromWindows1252(caption), encoding::utf8FromWindows1252(text), buttons, icon);
}

// Ok leaves the switch by break, so the last return also covers a value outside the enum.
BoxAnswer safestAnswer(BoxButtons buttons) {
    switch (buttons) {
        case BoxButtons::YesNo: return BoxAnswer::No;
        case BoxButtons::AbortRetryIgnore: return BoxAnswer::Abort;
        case BoxButtons::RetryCancel: return BoxAnswer::Cancel;
        case BoxButtons::Ok: break;
    }
    return BoxAnswer::Ok;
}

BoxAnswer ScriptedMessageBoxes::showUtf8(const std::string& caption, const std::string& text, BoxButtons buttons,
                                         BoxIcon icon) {
    // Recorded before an answer is chosen, so boxes without a queued answer are logged too.
    log.push_back(Shown{caption, text, buttons, icon});
    if (answers.empty()) return safestAnswer(buttons);
    const BoxAnswer a = answers.front();
    answers.pop_front();
    return a;
}

}  // namespace window
