#pragma once
// The choice of the landscape a hosted game flies in: every installed landscape as pages
// of six thumbnails, the selected one's name with its place in the list, and its preview
// picture. Constructed with the current landscape index; run returns the chosen index
// into the sorted landscape names, or -1 when the choice is cancelled. Main thread only.

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "app/screen.h"
#include "engine/gui/button.h"
#include "engine/gui/screen_element.h"
#include "engine/gui/text_label.h"
#include "engine/image/texture.h"

namespace screens {

// "<name>    (<position> <of> <count>)": the position counted from 1, `of` the language's
// word between the two numbers.
[[nodiscard]] std::string landscapePositionText(const std::string& name, std::int32_t position, const std::string& of,
                                                std::int32_t count);

class LandscapeSelectScreen : public app::Screen {
public:
    static constexpr std::int32_t kPerPage = 6;

    explicit LandscapeSelectScreen(std::int32_t currentLandscape);
    ~LandscapeSelectScreen() override;

    void begin() override;
    [[nodiscard]] Status load() override;
    void release() override;
    void keys() override;
    void update() override;
    void render() override;

    [[nodiscard]] std::int32_t selectedLandscape() const { return selected; }
    [[nodiscard]] std::int32_t shownLandscape() const { return shown; }
    [[nodiscard]] std::int32_t landscapeCount() const { return count; }
    [[nodiscard]] std::int32_t pageCount() const { return pages; }
    [[nodiscard]] std::int32_t page() const { return currentPage; }
    [[nodiscard]] std::int32_t shownPage() const { return pageShown; }

    // None before load, after release, past the end of the list or where the thumbnail
    // did not load. k is 0..kPerPage-1 on the shown page.
    [[nodiscard]] gui::Button* thumbnailButton(std::int32_t k) const;
    [[nodiscard]] image::Texture* thumbnailImage(std::int32_t k) const;
    [[nodiscard]] gui::TextLabel* nameLabel() const { return name.get(); }
    [[nodiscard]] gui::Button* previousButton() const { return previous.get(); }
    [[nodiscard]] gui::Button* nextButton() const { return next.get(); }
    [[nodiscard]] gui::Button* pageLeftButton() const { return pageLeft.get(); }
    [[nodiscard]] gui::Button* pageRightButton() const { return pageRight.get(); }
    [[nodiscard]] gui::ScreenElement* previewElement() const { return preview.get(); }
    [[nodiscard]] image::Texture* previewImage() const { return previewPicture.get(); }

private:
    void setUpLandscapePages();
    void loadLandscapeThumbnails();
    void releaseLandscapeThumbnails();
    void loadLandscapePreview();
    void releaseLandscapePreview();
    void followSelection();
    void showNameLine();
    void drawThumbnails();
    [[nodiscard]] bool hasLandscape(std::int32_t index) const { return index >= 0 && index < count; }

    std::int32_t selected;
    std::int32_t shown;
    std::int32_t count = 0;
    std::int32_t pages = 1;
    std::int32_t currentPage = 0;
    std::int32_t pageShown = 0;
    std::array<std::unique_ptr<image::Texture>, kPerPage> thumbnails;
    std::array<std::unique_ptr<gui::Button>, kPerPage> thumbnailButtons;
    std::unique_ptr<gui::TextLabel> name;
    std::unique_ptr<gui::Button> previous;
    std::unique_ptr<gui::Button> next;
    std::unique_ptr<gui::Button> pageLeft;
    std::unique_ptr<gui::Button> pageRight;
    std::unique_ptr<gui::ScreenElement> preview;
    std::unique_ptr<image::Texture> previewPicture;
};

}  // namespace screens
