#pragma once
// The program's version and who made it, typed out line by line until the player leaves
// with OK, Escape, Return or keypad Enter. Construct, run, delete. Main thread only.

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "app/screen.h"
#include "engine/gui/typewriter_text.h"

namespace screens {

// "Quarvelind v " and the version number written as hundredths: 106 reads "1.06".
[[nodiscard]] std::string creditsVersionLine(std::int32_t version);

class CreditsScreen : public app::Screen {
public:
    // The typed lines in the order they start.
    enum Line : std::size_t {
        kVersion,
        kProgrammingHeading,
        kProgrammingCredits,
        kGraphicsHeading,
        kGraphicsCredits,
        kSoundHeading,
        kSoundCredits,
        kClosing,
        kLineCount
    };
    static constexpr int kMsPerCharacter = 10;

    CreditsScreen();
    ~CreditsScreen() override;

    [[nodiscard]] Status load() override;
    void release() override;
    void keys() override;
    void update() override;
    void render() override;

    // None before load and after release.
    [[nodiscard]] gui::TypewriterText* line(Line which) const { return lines[which].get(); }
    // When each line starts typing, in milliseconds after load.
    [[nodiscard]] static int startDelayMs(Line which);

private:
    std::array<std::unique_ptr<gui::TypewriterText>, kLineCount> lines;
};

}  // namespace screens
