#pragma once
// Every notice and error inside the running program: one text with an OK button that OK,
// Escape, Return or keypad Enter closes. Construct, run, delete. Main thread only.

#include <memory>
#include <string>
#include <string_view>

#include "app/screen.h"

namespace app {

class MessageScreen : public Screen {
public:
    // Texts longer than 1023 characters are cut there.
    explicit MessageScreen(std::string_view text);
    ~MessageScreen() override;

    [[nodiscard]] Status load() override;
    void release() override;
    void keys() override;
    void render() override;

    [[nodiscard]] const std::string& text() const { return message; }
    [[nodiscard]] gui::Button* messageOkButton() const { return ownOk.get(); }
    [[nodiscard]] gui::TextLabel* messageLabel() const { return label.get(); }

    static constexpr std::size_t kMaxTextLength = 1023;

private:
    std::string message;
    std::unique_ptr<gui::Button> ownOk;
    std::unique_ptr<gui::TextLabel> label;
    std::unique_ptr<gui::ScreenElement> panel;
};

}  // namespace app
