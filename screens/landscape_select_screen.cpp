/*
 * Lets the player pick one landscape by stepping through the names, turning pages of thumbnails or
 * clicking a picture. Two pairs of members carry the state: keys changes the wanted values,
 * selected and currentPage, while shown and pageShown record which pictures are loaded. update
 * compares the pairs and swaps pictures where they differ, then render draws the outcome. begin
 * has to run before load, because it counts the landscapes and sets the page whose thumbnails load
 * fetches. Widgets hold plain pointers to pictures owned here, so a picture may go only after its
 * widget has gone or let go of it.
 */
#include "screens/landscape_select_screen.h"

#include <string>
#include <vector>

#include "app/language_entries.h"
#include "app/language_table.h"
#include "app/services.h"
#include "app/startup_data.h"
#include "engine/image/image_loader.h"
#include "engine/input/input_engine.h"
#include "engine/render/renderer.h"
#include "platform/base/log.h"

namespace screens {

namespace {

constexpr int kReturn = 28;
constexpr int kKeypadEnter = 156;
constexpr int kLeft = 203;
constexpr int kRight = 205;

constexpr std::uint32_t kUntinted = 0xFFFFFFFFu;
// Alpha stays at 0xFF; the three colour bytes fall to 0x99, 153 of 255, which is 60 percent.
constexpr std::uint32_t kDimmed = 0xFF999999u;

struct Rect {
    float x;
    float y;
    float width;
    float height;
};

constexpr Rect kNameLabel{0.3f, 0.64f, 0.4f, 0.044f};
// The two arrows overlap the ends of the name label: this one reaches 0.307 where the label starts
// at 0.3, and the next one starts at 0.697 where the label ends at 0.7. render therefore draws
// them after the label.
constexpr Rect kPrevious{0.275f, 0.636f, 0.032f, 0.048f};
constexpr Rect kNext{0.697f, 0.636f, 0.032f, 0.048f};
constexpr Rect kPageLeft{0.17f, 0.71f, 0.052f, 0.08f};
constexpr Rect kPageRight{0.78f, 0.71f, 0.052f, 0.08f};
constexpr Rect kPreview{0.35f, 0.25f, 0.3f, 0.35f};
constexpr float kBackX = 0.042f;
constexpr float kOkX = 0.855f;
constexpr float kStandardY = 0.725f;
constexpr float kStandardWidth = 0.104f;
constexpr float kStandardHeight = 0.048f;
// Thumbnails sit side by side, centred on 0.505 with a step of 0.08.
constexpr float kThumbCentreX = 0.505f;
constexpr float kThumbHalfStep = 0.04f;
constexpr float kThumbStep = 0.08f;
// x is a placeholder; loadLandscapeThumbnails works it out for each place in the row.
constexpr Rect kThumb{0.0f, 0.712f, 0.06f, 0.076f};

constexpr const char* kPreviewFile = "preview.jpg";
constexpr const char* kThumbnailSuffix = "Thumb.tga";

// A reference to the shared list, not a copy. hasLandscape checks against the count taken in
// setUpLandscapePages, so the list must not shrink while the screen is in use.
const std::vector<std::string>& landscapeNames() { return app::startupData().landscapeNames; }

sys::ContentFolder landscapeFolder(const std::string& landscape) {
    return app::screenEnvironment().startFolder.subfolder("landscapes").subfolder("3d").subfolder(landscape);
}

// A missing picture leaves its place empty; the screen goes on without it.
std::unique_ptr<image::Texture> loadLandscapePicture(const std::string& landscape, const std::string& file) {
    std::unique_ptr<image::Texture> picture;
    const render::Renderer* r = app::currentRenderer();
    if (r == nullptr) return picture;
    const sys::ContentFolder folder = landscapeFolder(landscape);
    if (const Status s = image::loadTexture(picture, r->deviceContext(), folder, file); s != S_OK) {
        // Asked for again at every load and every turn of the choice: named once.
        qxlog::writeOnce(qxlog::Level::Warning, "landscapes", "picture %s not loaded: %s",
                         folder.pathForNotice(file).c_str(), statusText(s));
    }
    return picture;
}

std::unique_ptr<gui::Button> pictureButton(const Rect& at, image::Texture* picture) {
    return std::make_unique<gui::Button>(at.x, at.y, at.width, at.height, app::currentRenderer(), picture,
                                         app::services().input);
}

// Accepts null, since a place without a thumbnail has no button.
bool clicked(gui::Button* button) { return button != nullptr && button->wasClicked(); }

}  // namespace

std::string landscapePositionText(const std::string& name, std::int32_t position, const std::string& of,
                                  std::int32_t count) {
    // Put together rather than formatted: the word comes from a language file.
    return name + "    (" + std::to_string(position) + " " + of + " " + std::to_string(count) + ")";
}

LandscapeSelectScreen::LandscapeSelectScreen(std::int32_t currentLandscape)
    : selected(currentLandscape), shown(currentLandscape) {
    backgroundName = ".\\selectscreen.jpg";
    showOk = true;
    showBack = true;
}

// The explicit release matters for order: previewPicture is declared last, so plain member
// destruction would free it before the preview element that points at it.
LandscapeSelectScreen::~LandscapeSelectScreen() { LandscapeSelectScreen::release(); }

gui::Button* LandscapeSelectScreen::thumbnailButton(std::int32_t k) const {
    return k >= 0 && k < kPerPage ? thumbnailButtons[static_cast<std::size_t>(k)].get() : nullptr;
}

image::Texture* LandscapeSelectScreen::thumbnailImage(std::int32_t k) const {
    return k >= 0 && k < kPerPage ? thumbnails[static_cast<std::size_t>(k)].get() : nullptr;
}

void LandscapeSelectScreen::begin() {
    Screen::begin();
    setUpLandscapePages();
    pageShown = currentPage;
    // Stays -1 unless OK confirms a landscape, so leaving by Escape counts as cancelled.
    result = -1;
}

void LandscapeSelectScreen::setUpLandscapePages() {
    count = static_cast<std::int32_t>(landscapeNames().size());
    // An index the list no longer holds would name no folder: start from the first, as
    // start-up does with a saved index out of range.
    if (count > 0 && !hasLandscape(selected)) selected = 0;
    shown = selected;
    // Rounds up: 12 landscapes give 11 / 6 + 1 = 2 pages, 13 give 3. An empty list still counts as
    // one page, so currentPage 0 remains valid.
    pages = count > 0 ? (count - 1) / kPerPage + 1 : 1;
    currentPage = hasLandscape(selected) ? selected / kPerPage : 0;
}

Status LandscapeSelectScreen::load() {
    if (const Status s = Screen::load(); s != S_OK) return s;
    render::Renderer* r = app::currentRenderer();
    input::InputEngine* in = app::services().input;
    // Made before loadLandscapePreview, which hands the picture over only if the element exists.
    preview = std::make_unique<gui::ScreenElement>(kPreview.x, kPreview.y, kPreview.width, kPreview.height, r,
                                                   nullptr, in);
    loadLandscapeThumbnails();
    loadLandscapePreview();
    previous = pictureButton(kPrevious, buttonTexture());
    next = pictureButton(kNext, buttonTexture());
    pageLeft = pictureButton(kPageLeft, buttonTexture());
    pageRight = pictureButton(kPageRight, buttonTexture());
    name = std::make_unique<gui::TextLabel>(nullptr, kNameLabel.x, kNameLabel.y, kNameLabel.width, kNameLabel.height,
                                            r, in);
    // A starting state only: update sets both page arrows from currentPage on every pass.
    pageLeft->setVisible(false);
    if (pages <= 1) pageRight->setVisible(false);
    for (gui::Button* b : {backButton(), okButton()}) {
        if (b == nullptr) continue;
        b->setText(nullptr);
        b->setSize(kStandardWidth, kStandardHeight);
        b->setPosition(b == okButton() ? kOkX : kBackX, kStandardY);
    }
    return S_OK;
}

void LandscapeSelectScreen::release() {
    // Widgets first: they point at the pictures.
    releaseLandscapeThumbnails();
    // With the element gone, releaseLandscapePreview has nothing to detach and just frees the
    // picture.
    preview.reset();
    releaseLandscapePreview();
    name.reset();
    previous.reset();
    next.reset();
    pageLeft.reset();
    pageRight.reset();
    // Last, because the arrows made in load borrow buttonTexture() from the base.
    Screen::release();
}

// Fills the places of pageShown. Places past the end of the list are skipped, not cleared, so the
// old page must be released first. With 8 landscapes, page 1 fills k = 0 and 1 with landscapes 6
// and 7.
void LandscapeSelectScreen::loadLandscapeThumbnails() {
    const std::vector<std::string>& names = landscapeNames();
    for (std::int32_t k = 0; k < kPerPage; ++k) {
        const std::int32_t landscape = pageShown * kPerPage + k;
        if (!hasLandscape(landscape)) continue;
        const std::string& landscapeName = names[static_cast<std::size_t>(landscape)];
        thumbnails[static_cast<std::size_t>(k)] = loadLandscapePicture(landscapeName, landscapeName + kThumbnailSuffix);
    }
    for (std::int32_t k = 0; k < kPerPage; ++k) {
        image::Texture* picture = thumbnails[static_cast<std::size_t>(k)].get();
        // Without a picture there is no button, so such a landscape can be reached by the previous
        // and next controls but not by a click in the row.
        if (picture == nullptr) continue;
        // The row starts at 0.505 - 6 * 0.04 = 0.265; the last place is at 0.665 and ends at
        // 0.725, clear of the right page arrow at 0.78.
        const float x = kThumbCentreX - static_cast<float>(kPerPage) * kThumbHalfStep + static_cast<float>(k) * kThumbStep;
        thumbnailButtons[static_cast<std::size_t>(k)] = pictureButton({x, kThumb.y, kThumb.width, kThumb.height}, picture);
    }
}

void LandscapeSelectScreen::releaseLandscapeThumbnails() {
    for (auto& button : thumbnailButtons) button.reset();
    for (auto& picture : thumbnails) picture.reset();
}

void LandscapeSelectScreen::loadLandscapePreview() {
    if (!hasLandscape(selected)) return;
    previewPicture = loadLandscapePicture(landscapeNames()[static_cast<std::size_t>(selected)], kPreviewFile);
    // Also run when loading failed: the element then gets null rather than keeping an older
    // pointer.
    if (preview) preview->setTexture(previewPicture.get());
}

void LandscapeSelectScreen::releaseLandscapePreview() {
    // Detached before the picture is freed, as the element outlives it when the selection changes.
    if (preview) preview->setTexture(nullptr);
    previewPicture.reset();
}

void LandscapeSelectScreen::keys() {
    Screen::keys();
    // Escape is the base's: it has closed the screen with its click, the result still -1.
    if (done) return;
    const input::InputEngine* in = app::services().input;
    const auto pressed = [in](int key) { return in != nullptr && in->isKeyPressed(key); };
    if (clicked(previous.get()) || pressed(kLeft)) {
        app::playClickSound();
        // An empty list has no range to wrap in, so the step is skipped.
        if (count > 0) app::wrapDecrement(selected, count);
    }
    if (clicked(next.get()) || pressed(kRight)) {
        app::playClickSound();
        if (count > 0) app::wrapIncrement(selected, count);
    }
    // Turning a page leaves selected alone, so the player can browse while the name and preview
    // stay on the current choice.
    if (clicked(pageLeft.get())) {
        app::playClickSound();
        if (currentPage > 0) --currentPage;
    }
    if (clicked(pageRight.get())) {
        app::playClickSound();
        if (currentPage < pages - 1) ++currentPage;
    }
    if (clicked(backButton())) {
        app::playClickSound();
        result = -1;
        done = true;
        // Returning here lets Back win over OK or Enter in the same frame.
        return;
    }
    if (clicked(okButton()) || pressed(kReturn) || pressed(kKeypadEnter)) {
        app::playClickSound();
        // With no landscape installed there is nothing to choose.
        result = hasLandscape(selected) ? selected : -1;
        done = true;
        return;
    }
    for (std::int32_t k = 0; k < kPerPage; ++k) {
        if (!clicked(thumbnailButtons[static_cast<std::size_t>(k)].get())) continue;
        app::playClickSound();
        // The buttons on show are those of the shown page.
        selected = pageShown * kPerPage + k;
    }
}

void LandscapeSelectScreen::update() {
    Screen::update();
    // Comes first because a new selection can move currentPage, which the arrow visibility below
    // depends on.
    followSelection();
    if (pageLeft) pageLeft->setVisible(currentPage >= 1);
    if (pageRight) pageRight->setVisible(currentPage < pages - 1);
    showNameLine();
}

// The selection is handled before the page, since it decides the page. Going from landscape 5 to 6
// swaps the preview and sets currentPage to 1; pageShown is still 0, so the second check reloads
// the thumbnails. If a page arrow and a new selection fall in the same frame, the selection's page
// wins. A page turn alone passes only the second check and keeps the preview.
void LandscapeSelectScreen::followSelection() {
    if (selected != shown) {
        releaseLandscapePreview();
        loadLandscapePreview();
        shown = selected;
        currentPage = selected / kPerPage;
    }
    if (currentPage != pageShown) {
        releaseLandscapeThumbnails();
        pageShown = currentPage;
        loadLandscapeThumbnails();
    }
}

void LandscapeSelectScreen::showNameLine() {
    if (!name) return;
    if (!hasLandscape(selected)) {
        name->setText("");
        return;
    }
    const std::string line = landscapePositionText(landscapeNames()[static_cast<std::size_t>(selected)], selected + 1,
                                                   app::languageTable().entry(app::lang::kPositionOf), count);
    name->setText(line.c_str());
}

void LandscapeSelectScreen::render() {
    Screen::render();
    render::Renderer* r = app::currentRenderer();
    // drawThumbnails relies on this check and does not test the renderer itself.
    if (r == nullptr || r->device() == nullptr) return;
    if (preview) (void)preview->draw(r, kUntinted);
    drawThumbnails();
    if (name) (void)name->draw(r, kUntinted);
    for (gui::Button* b : {previous.get(), next.get(), pageLeft.get(), pageRight.get()}) {
        if (b != nullptr) app::drawButton(*b);
    }
}

void LandscapeSelectScreen::drawThumbnails() {
    render::Renderer* r = app::currentRenderer();
    for (std::int32_t k = 0; k < kPerPage; ++k) {
        gui::Button* button = thumbnailButtons[static_cast<std::size_t>(k)].get();
        if (button == nullptr) continue;
        // On a page that does not hold the selection this matches nothing, and all its thumbnails
        // are drawn dimmed.
        if (pageShown * kPerPage + k == selected) {
            (void)button->draw(r, kUntinted);
            continue;
        }
        // Dimmed, then darkened again through the button face, or lit while pointed at.
        image::Texture* picture = button->texture();
        (void)button->draw(r, kDimmed);
        // The button borrows the face for a second draw over its own thumbnail. The thumbnail must
        // be put back afterwards, or the next frame would draw the face in its place.
        button->setTexture(buttonTexture());
        app::drawButton(*button);
        button->setTexture(picture);
    }
}

}  // namespace screens
