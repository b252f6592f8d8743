#pragma once
// A yes-or-no question that answers no by itself once its time is up, for changes that
// could leave the player unable to see the screen to answer (a new display mode). The
// time counts from load, so a device rebuild during the question starts it again.
// Construct, run, delete. Main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "app/screen.h"

namespace screens {

class TimedConfirmScreen : public app::Screen {
public:
    // run returns 1 for yes; 0 for no, Escape or the time running out.
    static constexpr std::int32_t kYes = 1;
    static constexpr std::int32_t kNo = 0;
    // Longer questions are cut there.
    static constexpr std::size_t kMaxQuestionLength = 1023;

    TimedConfirmScreen(std::string_view question, std::uint32_t timeLimitMs);
    ~TimedConfirmScreen() override;

    [[nodiscard]] Status load() override;
    void release() override;
    void keys() override;
    void update() override;
    void render() override;

    [[nodiscard]] const std::string& question() const { return questionText; }
    [[nodiscard]] std::uint32_t timeLimitMs() const { return limitMs; }
    // Milliseconds since load, as of the last update.
    [[nodiscard]] std::uint32_t promptElapsedMs() const { return sinceStartMs; }
    [[nodiscard]] gui::Button* yesButton() const { return yes.get(); }
    [[nodiscard]] gui::Button* noButton() const { return no.get(); }
    [[nodiscard]] gui::TextLabel* questionLabel() const { return label.get(); }
    [[nodiscard]] gui::ScreenElement* panelElement() const { return panel.get(); }

private:
    void answer(std::int32_t value);

    std::unique_ptr<gui::Button> no;
    std::unique_ptr<gui::Button> yes;
    std::unique_ptr<gui::TextLabel> label;
    std::unique_ptr<gui::ScreenElement> panel;
    std::string questionText;
    std::uint32_t startMs = 0;
    std::uint32_t sinceStartMs = 0;
    std::uint32_t limitMs = 0;
};

}  // namespace screens
