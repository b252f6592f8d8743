/*
 * Shows a message box through SDL and maps the button pressed back to an answer. The button set
 * becomes a list of choices whose positions serve as SDL's button ids, so the id that comes back
 * indexes the same list.
 */
#include "platform/window/sdl_message_boxes.h"

#include <SDL.h>

#include <vector>

#include "platform/base/log.h"

namespace window {

namespace {
struct Choice {
    BoxAnswer answer;
    const char* label;
};
// The order matters: showUtf8 gives the Return key to the first choice and Escape to the last.
std::vector<Choice> choicesOf(BoxButtons buttons) {
    switch (buttons) {
        case BoxButtons::YesNo: return {{BoxAnswer::Yes, "Yes"}, {BoxAnswer::No, "No"}};
        case BoxButtons::AbortRetryIgnore:
            return {{BoxAnswer::Abort, "Abort"}, {BoxAnswer::Retry, "Retry"}, {BoxAnswer::Ignore, "Ignore"}};
        case BoxButtons::RetryCancel: return {{BoxAnswer::Retry, "Retry"}, {BoxAnswer::Cancel, "Cancel"}};
        case BoxButtons::Ok: break;
    }
    return {{BoxAnswer::Ok, "OK"}};
}
// SDL has no question icon, so Question shares the information one.
Uint32 flagsOf(BoxIcon icon) {
    switch (icon) {
        case BoxIcon::Stop: return SDL_MESSAGEBOX_ERROR;
        case BoxIcon::Warning: return SDL_MESSAGEBOX_WARNING;
        case BoxIcon::Question:
        case BoxIcon::Information: break;
    }
    return SDL_MESSAGEBOX_INFORMATION;
}
}  // namespace

BoxAnswer SdlMessageBoxes::showUtf8(const std::string& caption, const std::string& text, BoxButtons buttons,
                                    BoxIcon icon) {
    const std::vector<Choice> choices = choicesOf(buttons);
    std::vector<SDL_MessageBoxButtonData> data;
    for (std::size_t i = 0; i < choices.size(); ++i) {
        data.push_back(SDL_MessageBoxButtonData{0, static_cast<int>(i), choices[i].label});
    }
    data.front().flags = SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
    // Added with |= because a lone OK button is both first and last; a plain assignment would take
    // the Return key from it.
    data.back().flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
    const SDL_MessageBoxData box{flagsOf(icon), nullptr, caption.c_str(), text.c_str(),
                                 static_cast<int>(data.size()), data.data(), nullptr};
    // Stays negative when no button was chosen, which the check below treats like a box that was
    // not shown.
    int hit = -1;
    if (SDL_ShowMessageBox(&box, &hit) != 0 || hit < 0 || hit >= static_cast<int>(choices.size())) {
        qxlog::write(qxlog::Level::Warning, "window", "message box not shown (%s): %s", SDL_GetError(), text.c_str());
        return safestAnswer(buttons);
    }
    return choices[static_cast<std::size_t>(hit)].answer;
}

}  // namespace window
