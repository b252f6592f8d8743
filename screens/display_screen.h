#pragma once
// How the program draws. The display page chooses windowed or full-screen use, immediate
// presentation and the full-screen mode (size, colour depth, refresh rate); its OK
// rebuilds the device for that choice at once and keeps the screen open, and a new
// full-screen mode must be confirmed in a timed prompt or the previous display comes
// back. The performance page sets the nine graphics quality options; its OK stores them
// and closes. Back and Escape close without storing. The page pictures carry every label,
// so the buttons have no text. Construct, run, delete. Main thread only.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/screen.h"
#include "app/settings.h"
#include "engine/gui/button.h"
#include "engine/gui/check_box.h"
#include "engine/gui/radio_group.h"
#include "engine/gui/text_label.h"
#include "engine/image/texture.h"

namespace screens {

// One quality option of the performance page: its settings field, how many boxes it has,
// where its row stands and the device's maximum that limits it (none for some).
struct QualityRow {
    const char* registryName;
    int choices;
    float y;
    std::int32_t app::Settings::*value;
    std::int32_t app::Settings::*maximum;  // null: every choice is allowed
};

inline constexpr int kQualityRowCount = 9;
[[nodiscard]] const std::array<QualityRow, kQualityRowCount>& qualityRows();

class DisplayScreen : public app::Screen {
public:
    static constexpr int kDisplayPage = 0;
    static constexpr int kPerformancePage = 1;
    static constexpr std::uint32_t kKeepModeLimitMs = 7000;
    // Sizes below this are never offered by the size arrows.
    static constexpr int kLeastWidth = 640;
    static constexpr int kLeastHeight = 480;
    // Pixel format numbers as the settings store them.
    static constexpr std::int32_t kA8R8G8B8 = 21;
    static constexpr std::int32_t kX8R8G8B8 = 22;
    static constexpr std::int32_t kR5G6B5 = 23;
    static constexpr std::int32_t kX1R5G5B5 = 24;

    enum Arrow : std::size_t { kSizePrevious, kSizeNext, kDepthPrevious, kDepthNext, kRatePrevious, kRateNext, kArrowCount };
    enum ModeLabel : std::size_t { kSizeLabel, kDepthLabel, kRateLabel, kModeLabelCount };

    // The adapter's current display mode as begin reads it; format then holds the chosen one.
    struct AdapterMode {
        std::int32_t width = 0;
        std::int32_t height = 0;
        std::int32_t format = 0;
        std::int32_t refreshHz = 0;
    };

    DisplayScreen();
    ~DisplayScreen() override;

    [[nodiscard]] Status load() override;
    void release() override;
    void begin() override;
    void keys() override;
    void update() override;
    void render() override;

    // The groups select the current choices; the limited options enable only the boxes
    // the device allows.
    void showQualityOptions();
    // The nine quality values into their settings fields.
    void storeQualityOptions();
    // The display page's choice, made real (OK on the display page).
    void applyDisplayMode();
    // The window in its windowed style, the device rebuilt through reset, then the window
    // sized to 5/6 of the screen.
    void setWindowedStyle();
    // The window in its full-screen style, the device rebuilt through reset.
    void setFullscreenStyle();

    [[nodiscard]] int page() const { return pageNumber; }
    [[nodiscard]] gui::Button* pageTab(int index) const;
    [[nodiscard]] gui::RadioGroup* windowedGroup() const { return windowedBoxes.group.get(); }
    [[nodiscard]] gui::RadioGroup* immediateGroup() const { return immediateBoxes.group.get(); }
    // Null outside 0..8.
    [[nodiscard]] gui::RadioGroup* qualityGroup(int row) const;
    [[nodiscard]] gui::Button* modeArrow(Arrow which) const { return arrows[which].get(); }
    [[nodiscard]] gui::TextLabel* modeLabel(ModeLabel which) const { return labels[which].get(); }
    [[nodiscard]] image::Texture* performancePicture() const { return performanceTexture.get(); }
    [[nodiscard]] image::Texture* displayPicture() const { return displayTexture; }

    [[nodiscard]] std::int32_t qualityValue(int row) const;
    [[nodiscard]] bool windowedChoice() const { return windowedOn; }
    [[nodiscard]] bool immediateChoice() const { return immediateOn; }
    [[nodiscard]] std::int32_t modeIndex() const { return chosenMode; }
    [[nodiscard]] std::int32_t sizeIndex() const { return sizeAt; }
    [[nodiscard]] bool colour32Bit() const { return is32Bit; }
    [[nodiscard]] std::int32_t refreshIndex() const { return refreshAt; }
    [[nodiscard]] const AdapterMode& adapterMode() const { return mode; }

protected:
    // The two screens the switch opens, each run to its end. A test reads what they are
    // asked through these.
    // 1 keeps the new mode; anything else brings the previous display back.
    virtual std::int32_t askToKeepMode(const std::string& question, std::uint32_t limitMs);
    virtual void tellModeFailed(const std::string& text);

private:
    struct BoxPair {
        std::unique_ptr<gui::RadioGroup> group;
        std::array<std::unique_ptr<gui::CheckBox>, 2> boxes;  // 0 off, 1 on
    };
    struct QualityBoxes {
        std::unique_ptr<gui::RadioGroup> group;
        std::vector<std::unique_ptr<gui::CheckBox>> boxes;
    };

    void makeWidgets(render::Renderer* renderer);
    void makeBoxPair(BoxPair& pair, float y, render::Renderer* renderer);
    void makeQualityRows(render::Renderer* renderer);
    void showPagePicture();
    void handleModeArrows();
    void stepSize(bool forward);
    void stepRefresh(bool forward);
    void updateDisplayPage();
    void updatePerformancePage();
    void enableModeChoice(bool enabled);
    void lookUpMode();
    void writeModeLabels();
    void renderDisplayPage(render::Renderer& renderer);
    void renderPerformancePage(render::Renderer& renderer);

    // The switch itself, in display_mode_switch.cpp.
    void switchToFullScreen(bool oldWindowed);
    void restoreDisplay(bool oldWindowed);
    void storeDisplayChoice();

    // The renderer's lists read safely: 0 for an index the list does not hold.
    [[nodiscard]] std::int32_t listedWidth(std::int32_t index) const;
    [[nodiscard]] std::int32_t listedHeight(std::int32_t index) const;
    [[nodiscard]] std::int32_t listedRate(std::int32_t index) const;

    image::Texture* displayTexture = nullptr;  // the base's background picture, borrowed
    std::unique_ptr<image::Texture> performanceTexture;
    std::array<std::unique_ptr<gui::Button>, 2> tabs;
    BoxPair windowedBoxes;
    BoxPair immediateBoxes;
    std::array<std::unique_ptr<gui::Button>, kArrowCount> arrows;
    std::array<std::unique_ptr<gui::TextLabel>, kModeLabelCount> labels;
    std::array<QualityBoxes, kQualityRowCount> quality;
    std::array<std::int32_t, kQualityRowCount> qualityValues{};
    bool windowedOn = true;
    bool immediateOn = false;
    std::int32_t chosenMode = -1;
    std::int32_t sizeAt = 0;
    bool is32Bit = false;
    std::int32_t refreshAt = 0;
    AdapterMode mode;
    int pageNumber = kDisplayPage;
};

}  // namespace screens
