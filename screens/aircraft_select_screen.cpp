/*
 * Lets the pilot page through the offered aircraft, shows the selected one with its ratings, and
 * hands back the confirmed index or -1. begin settles selection and page, load builds pictures,
 * preview and widgets, and release undoes load while the selection stays. In each frame keys moves
 * selected, selectionIndex and currentPage; update compares them with shown and pageShown and,
 * where they differ, swaps the preview or the thumbnails; render draws the outcome. selected,
 * shown and a confirmed result count in the full list of names, selectionIndex in the offered
 * list, so the two are matched by name.
 */
#include "screens/aircraft_select_screen.h"

#include <algorithm>
#include <string>
#include <vector>

#include "app/message_screen.h"
#include "app/services.h"
#include "app/settings.h"
#include "app/startup_data.h"
#include "engine/image/image_loader.h"
#include "engine/input/input_engine.h"
#include "engine/render/renderer.h"
#include "engine/sys/names.h"
#include "game/pilot_stats.h"
#include "platform/base/log.h"

namespace screens {

namespace {

// DirectInput scan codes, the same numbers as in the key table of binding_texts.cpp.
constexpr int kReturn = 28;
constexpr int kKeypadEnter = 156;
constexpr int kLeft = 203;
constexpr int kRight = 205;

constexpr std::uint32_t kUntinted = 0xFFFFFFFFu;
// 0x99 of 0xFF leaves 0.6 of each colour at full alpha; kBarTint keeps the colours and lowers
// alpha to about 0.73.
constexpr std::uint32_t kDimmed = 0xFF999999u;
constexpr std::uint32_t kStatusColour = 0xFFFF0000u;
constexpr std::uint32_t kBarTint = 0xBBFFFFFFu;

// Fractions of the screen, not pixels, in the order the widget constructors take them.
struct Rect {
    float x;
    float y;
    float width;
    float height;
};

constexpr Rect kNameLabel{0.3f, 0.64f, 0.4f, 0.044f};
constexpr Rect kPrevious{0.275f, 0.636f, 0.032f, 0.048f};
constexpr Rect kNext{0.697f, 0.636f, 0.032f, 0.048f};
constexpr Rect kPageLeft{0.17f, 0.71f, 0.052f, 0.08f};
constexpr Rect kPageRight{0.78f, 0.71f, 0.052f, 0.08f};
constexpr Rect kStatus{0.3f, 0.57f, 0.4f, 0.044f};
// Level with the last caption: kRowsTopY + 6 x kRowStep = 0.28 + 0.24 = 0.52. If the rows move,
// this must move too.
constexpr Rect kPower{0.34f, 0.52f, 0.1f, 0.04f};
constexpr float kBackX = 0.042f;
constexpr float kOkX = 0.855f;
constexpr float kStandardY = 0.725f;
constexpr float kStandardWidth = 0.104f;
constexpr float kStandardHeight = 0.048f;
// Captions right-aligned in one column, the bars starting beside them.
constexpr float kCaptionX = 0.23f;
constexpr float kCaptionWidth = 0.1f;
constexpr float kCaptionHeight = 0.04f;
constexpr float kBarX = 0.34f;
// 0.01 below kRowsTopY, so that a bar 0.02 high lies in the middle of its caption's 0.04.
constexpr float kBarsTopY = 0.29f;
constexpr float kFullBarWidth = 0.1f;
constexpr float kBarHeight = 0.02f;
constexpr float kRowsTopY = 0.28f;
constexpr float kRowStep = 0.04f;
// A bar of shown value v is v x this wide (0.1 for a full 100) and shows v x 0.01 of the
// bar picture's width.
constexpr float kBarWidthPerUnit = 0.001f;
constexpr float kBarPicturePerUnit = 0.01f;
// Thumbnails sit side by side, centred on 0.505 with a step of 0.08.
constexpr float kThumbCentreX = 0.505f;
constexpr float kThumbHalfStep = 0.04f;
constexpr float kThumbStep = 0.08f;
constexpr Rect kThumb{0.0f, 0.712f, 0.06f, 0.076f};

constexpr const char* kThumbnailSuffix = "Thumb.tga";
// One text more than there are ratings: the last labels the power plant text and has no bar.
constexpr const char* kCaptionTexts[kRatingCount + 1] = {"Speed:",      "Acceleration:", "Handling:",   "Difficulty:",
                                                         "Wing Span:", "Fire Power:",   "Power Plant:"};

const std::vector<std::string>& aircraftNames() { return app::startupData().aircraftNames; }

sys::ContentFolder modelsFolder() { return app::screenEnvironment().startFolder.subfolder("models"); }

std::unique_ptr<gui::Button> pictureButton(const Rect& at, image::Texture* picture) {
    return std::make_unique<gui::Button>(at.x, at.y, at.width, at.height, app::currentRenderer(), picture,
                                         app::services().input);
}

std::unique_ptr<gui::TextLabel> label(const Rect& at) {
    return std::make_unique<gui::TextLabel>(nullptr, at.x, at.y, at.width, at.height, app::currentRenderer(),
                                            app::services().input);
}

// Accepts null because the widgets exist only between load and release, and a thumbnail slot may
// have no button.
bool clicked(gui::Button* button) { return button != nullptr && button->wasClicked(); }

}  // namespace

// The index is taken unchecked; begin replaces one that the list does not hold.
AircraftSelectScreen::AircraftSelectScreen(std::int32_t currentAircraft)
    : selected(currentAircraft), shown(currentAircraft) {
    backgroundName = ".\\selectscreen.jpg";
    showOk = true;
    showBack = true;
}

// Releasing here keeps the order of release, buttons before their pictures, instead of leaving it
// to the order of the members. The class is named because a virtual call in a destructor reaches
// no derived class.
AircraftSelectScreen::~AircraftSelectScreen() { AircraftSelectScreen::release(); }

// The sign is tested before the cast, which would turn -1 into a huge index.
bool AircraftSelectScreen::hasAircraft(std::int32_t index) const {
    return index >= 0 && static_cast<std::size_t>(index) < aircraftNames().size();
}

gui::Button* AircraftSelectScreen::thumbnailButton(std::int32_t k) const {
    return k >= 0 && k < kPerPage ? thumbnailButtons[static_cast<std::size_t>(k)].get() : nullptr;
}

gui::TextLabel* AircraftSelectScreen::captionLabel(int i) const {
    return i >= 0 && i <= kRatingCount ? captions[static_cast<std::size_t>(i)].get() : nullptr;
}

gui::ScreenElement* AircraftSelectScreen::ratingBar(int rating) const {
    return rating >= 0 && rating < kRatingCount ? bars[static_cast<std::size_t>(rating)].get() : nullptr;
}

float AircraftSelectScreen::shownValue(int rating) const {
    return rating >= 0 && rating < kRatingCount ? shownValues[static_cast<std::size_t>(rating)] : 0.0f;
}

// ---- begin, load, release ---------------------------------------------------------------

void AircraftSelectScreen::begin() {
    Screen::begin();
    // An index the list does not hold (the setting's default names an aircraft of a longer
    // list) would name no folder: the first aircraft stands in for it.
    if (!hasAircraft(selected)) selected = 0;
    // Equal from the start, so the first update does not load again the preview that load has just
    // made.
    shown = selected;
    classifyAircraft();
    const std::vector<std::string>& names = aircraftNames();
    selectionIndex = 0;
    // Still false when the list is empty. A negative answer from findName is raised to 0, because
    // the page is worked out from this index.
    if (hasAircraft(selected)) {
        selectionIndex = std::max(0, sys::findName(offered, names[static_cast<std::size_t>(selected)]));
    }
    // Needs offered and selectionIndex, so it follows both; pageShown then starts equal to
    // currentPage and the first update turns no page.
    setUpAircraftPages();
    pageShown = currentPage;
    turntableRad = 0.0f;
    scale = 0.0f;
    result = -1;
}

void AircraftSelectScreen::classifyAircraft() { offered = offeredAircraft(modelsFolder(), aircraftNames()); }

void AircraftSelectScreen::setUpAircraftPages() {
    const auto count = static_cast<std::int32_t>(offered.size());
    // Rounds up: 12 aircraft give 11 / 6 + 1 = 2 pages, 13 give 12 / 6 + 1 = 3. An empty list
    // still has one page.
    pages = (count - 1) / kPerPage + 1;
    if (count == 0) pages = 1;
    pageOfSelection();
}

void AircraftSelectScreen::pageOfSelection() { currentPage = selectionIndex / kPerPage; }

// Stops at the first failure of the base, the renderer or the bar picture. A missing thumbnail is
// only logged and leaves its slot empty.
Status AircraftSelectScreen::load() {
    if (const Status s = Screen::load(); s != S_OK) return s;
    render::Renderer* r = app::currentRenderer();
    if (r == nullptr) return E_FAIL;
    const sys::ContentFolder pics = app::screenEnvironment().startFolder.subfolder("pics");
    if (const Status s = image::loadTexture(barImage, r->deviceContext(), pics, kStatBarFile); s != S_OK) {
        qxlog::write(qxlog::Level::Error, "aircraft choice", "%s not loaded: %s",
                     pics.pathForNotice(kStatBarFile).c_str(), statusText(s));
        return s;
    }
    createPreviewScene();
    loadThumbnailPage();
    loadPreviewAircraft();
    // After barImage, whose raw pointer the bars receive.
    createWidgets();
    // The base's two buttons are fitted into this screen's layout; either may be absent.
    for (gui::Button* b : {backButton(), okButton()}) {
        if (b == nullptr) continue;
        b->setText(nullptr);
        b->setSize(kStandardWidth, kStandardHeight);
        b->setPosition(b == okButton() ? kOkX : kBackX, kStandardY);
    }
    // Needs the status label and the OK button, so it runs last; a locked aircraft then has its
    // notice and no OK button from the first frame.
    aircraftAvailable();
    return S_OK;
}

void AircraftSelectScreen::createWidgets() {
    name = label(kNameLabel);
    previous = pictureButton(kPrevious, buttonTexture());
    next = pictureButton(kNext, buttonTexture());
    pageLeft = pictureButton(kPageLeft, buttonTexture());
    pageRight = pictureButton(kPageRight, buttonTexture());
    status = label(kStatus);
    status->setTextColours(kStatusColour, 0);
    status->setText("");
    // Inclusive bound: the extra caption, i = kRatingCount, belongs to the power plant.
    for (int i = 0; i <= kRatingCount; ++i) {
        auto& caption = captions[static_cast<std::size_t>(i)];
        caption = label({kCaptionX, kRowsTopY + kRowStep * static_cast<float>(i), kCaptionWidth, kCaptionHeight});
        caption->setTextAlign(gui::align::Centre, gui::align::Right);
        caption->setText(kCaptionTexts[i]);
    }
    for (int i = 0; i < kRatingCount; ++i) {
        // Created at full width; the next moveBars cuts each bar to its shown value.
        bars[static_cast<std::size_t>(i)] = std::make_unique<gui::ScreenElement>(
            kBarX, kBarsTopY + kRowStep * static_cast<float>(i), kFullBarWidth, kBarHeight,
            app::currentRenderer(), barImage.get(), app::services().input);
    }
    power = label(kPower);
    power->setTextAlign(gui::align::Centre, gui::align::Left);
    // Holds only until the next update, which sets both arrows from currentPage.
    pageLeft->setVisible(false);
    if (pages <= 1) pageRight->setVisible(false);
}

// Selection, page and shown bar values are left alone, so that a load after it, as in
// showLoadFailure, brings back the same state.
void AircraftSelectScreen::release() {
    // Widgets first: they point at the pictures.
    releaseThumbnailPage();
    // The aircraft goes before the scene it lives in, which releasePreviewScene takes down further
    // on.
    releasePreviewAircraft();
    releaseWidgets();
    barImage.reset();
    releasePreviewScene();
    Screen::release();
}

void AircraftSelectScreen::releaseWidgets() {
    name.reset();
    previous.reset();
    next.reset();
    pageLeft.reset();
    pageRight.reset();
    status.reset();
    for (auto& caption : captions) caption.reset();
    for (auto& bar : bars) bar.reset();
    power.reset();
}

// ---- thumbnails --------------------------------------------------------------------------

void AircraftSelectScreen::loadThumbnailPage() {
    const render::Renderer* r = app::currentRenderer();
    if (r == nullptr) return;
    const sys::ContentFolder models = modelsFolder();
    for (std::int32_t k = 0; k < kPerPage; ++k) {
        // Counts from pageShown, not currentPage: slot 3 of page 2 is 2 x 6 + 3 = 15. update must
        // therefore set pageShown before calling this.
        const std::int32_t at = pageShown * kPerPage + k;
        // Slots past the end of the last page stay empty, provided releaseThumbnailPage has
        // cleared them.
        if (at < 0 || static_cast<std::size_t>(at) >= offered.size()) continue;
        const std::string& aircraft = offered[static_cast<std::size_t>(at)];
        const sys::ContentFolder folder = models.subfolder(aircraft);
        const std::string file = aircraft + kThumbnailSuffix;
        auto& picture = thumbnails[static_cast<std::size_t>(k)];
        if (const Status s = image::loadTexture(picture, r->deviceContext(), folder, file); s != S_OK) {
            // Asked for again at every load and every turn of the pages: named once.
            qxlog::writeOnce(qxlog::Level::Warning, "aircraft choice", "thumbnail %s not loaded: %s",
                             folder.pathForNotice(file).c_str(), statusText(s));
        }
    }
    for (std::int32_t k = 0; k < kPerPage; ++k) {
        image::Texture* picture = thumbnails[static_cast<std::size_t>(k)].get();
        // No picture, no button: the slot stays as a gap and the other thumbnails keep their
        // places.
        if (picture == nullptr) continue;
        // Six slots start at 0.505 - 6 x 0.04 = 0.265, and slot 5 is at 0.265 + 5 x 0.08 = 0.665.
        const float x = kThumbCentreX - static_cast<float>(kPerPage) * kThumbHalfStep + static_cast<float>(k) * kThumbStep;
        thumbnailButtons[static_cast<std::size_t>(k)] = pictureButton({x, kThumb.y, kThumb.width, kThumb.height}, picture);
    }
}

// Buttons first, since each holds a raw pointer to its picture.
void AircraftSelectScreen::releaseThumbnailPage() {
    for (auto& button : thumbnailButtons) button.reset();
    for (auto& picture : thumbnails) picture.reset();
}

// ---- the choice --------------------------------------------------------------------------

void AircraftSelectScreen::readSelectedInfo() {
    // With no such aircraft the previous info stays in place.
    if (!hasAircraft(selected)) return;
    // The shown values stay: the bars move from their old lengths to the new ratings.
    aircraftInfo = readAircraftInfo(modelsFolder().subfolder(aircraftNames()[static_cast<std::size_t>(selected)]));
}

// Hiding the OK button is also the lock for the keyboard: keys accepts Return only while the
// button is visible.
void AircraftSelectScreen::aircraftAvailable() {
    if (status) status->setText("");
    // With no aircraft to test, the screen counts as unlocked; the test also keeps the name lookup
    // within the list.
    const bool unlocked =
        !hasAircraft(selected) ||
        aircraftUnlocked(aircraftNames()[static_cast<std::size_t>(selected)], game::globalPilotStats());
    if (!unlocked && status) status->setText(kAwardRequired);
    if (gui::Button* ok = okButton()) ok->setVisible(unlocked);
}

// Moves one place through offered, across page borders too; preview and page follow in update.
void AircraftSelectScreen::stepSelection(bool forwards) {
    // With nothing offered the arrows do nothing at all, not even click.
    const auto count = static_cast<std::int32_t>(offered.size());
    if (count == 0) return;
    app::playClickSound();
    if (forwards) {
        app::wrapIncrement(selectionIndex, count);
    } else {
        app::wrapDecrement(selectionIndex, count);
    }
    // Back from a place in offered to the index in the full list, which is what the screen
    // returns.
    selected = sys::findName(aircraftNames(), offered[static_cast<std::size_t>(selectionIndex)]);
}

void AircraftSelectScreen::keys() {
    Screen::keys();
    // Escape is the base's: it has closed the screen with its click, the result still -1.
    if (done) return;
    const input::InputEngine* in = app::services().input;
    // Without an input engine no key counts as pressed, and the buttons alone work.
    const auto pressed = [in](int key) { return in != nullptr && in->isKeyPressed(key); };
    if (clicked(previous.get()) || pressed(kLeft)) stepSelection(false);
    if (clicked(next.get()) || pressed(kRight)) stepSelection(true);
    // Turning pages leaves the selection as it is, so the selected aircraft may be off the shown
    // page.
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
        return;
    }
    // Visibility as aircraftAvailable last set it.
    const bool okEnabled = okButton() != nullptr && okButton()->isVisible();
    if (clicked(okButton()) || (okEnabled && (pressed(kReturn) || pressed(kKeypadEnter)))) {
        app::playClickSound();
        result = selected;
        done = true;
        return;
    }
    for (std::int32_t k = 0; k < kPerPage; ++k) {
        if (!clicked(thumbnailButtons[static_cast<std::size_t>(k)].get())) continue;
        app::playClickSound();
        // The buttons on show are those of the shown page.
        const std::int32_t at = pageShown * kPerPage + k;
        // A place past the end of offered would be read out of bounds below.
        if (at >= static_cast<std::int32_t>(offered.size())) continue;
        selectionIndex = at;
        selected = sys::findName(aircraftNames(), offered[static_cast<std::size_t>(at)]);
    }
}

void AircraftSelectScreen::update() {
    Screen::update();
    const int frameMs = frameTimeMs();
    turntableRad += static_cast<float>(frameMs) * kTurntableRadPerMs;
    // Runs only on a change of aircraft. The old preview is released before the new one is loaded.
    if (selected != shown) {
        releasePreviewAircraft();
        loadPreviewAircraft();
        shown = selected;
        // Brings the selection's page into view: stepping from place 5 to 6 sets page 1, and the
        // page test below acts on it in the same frame. Pages turned by hand stay, as they do not
        // change selected.
        pageOfSelection();
        aircraftAvailable();
    }
    if (loadFailureToTell) {
        // Cleared before the message, because showLoadFailure loads the screen again; whatever
        // that load leaves in the flag then stands for the next frame.
        loadFailureToTell = false;
        showLoadFailure();
    }
    if (currentPage != pageShown) {
        // Release, then pageShown, then load: loading reads pageShown and skips slots past the
        // end, which would otherwise keep the old page's pictures.
        releaseThumbnailPage();
        pageShown = currentPage;
        loadThumbnailPage();
    }
    // The widgets are tested because the reload in showLoadFailure may have failed and left none.
    if (pageLeft) pageLeft->setVisible(currentPage >= 1);
    if (pageRight) pageRight->setVisible(currentPage < pages - 1);
    moveBars(frameMs);
    if (name) name->setText(aircraftInfo.displayName.c_str());
    if (power) power->setText(aircraftInfo.powerPlant.c_str());
}

void AircraftSelectScreen::moveBars(int frameMs) {
    const float step = static_cast<float>(frameMs) * kBarUnitsPerMs;
    for (int i = 0; i < kRatingCount; ++i) {
        float& value = shownValues[static_cast<std::size_t>(i)];
        const auto rating = static_cast<float>(aircraftInfo.ratings[static_cast<std::size_t>(i)]);
        // min and max stop the value at the rating. At 16 ms the step is 1.12, so 40 moves to
        // 41.12 towards 80, and 79.5 goes to 80. A value already at its rating stays there.
        value = value < rating ? std::min(rating, value + step) : std::max(rating, value - step);
        gui::ScreenElement* bar = bars[static_cast<std::size_t>(i)].get();
        // The value has moved by now, so it keeps pace even without a bar to show it.
        if (bar == nullptr) continue;
        // Width and picture part shrink together, so the picture is cut off rather than squeezed:
        // a value of 80 is 0.08 wide and shows 0.8 of it.
        bar->setSize(value * kBarWidthPerUnit, bar->height());
        bar->setSourceRect(value * kBarPicturePerUnit, 1.0f);
    }
}

void AircraftSelectScreen::showLoadFailure() {
    release();
    {
        // The inner block destroys the message screen before load builds this one again.
        app::MessageScreen message(kAircraftLoadFailed);
        (void)message.run();
    }
    (void)load();
}

// ---- drawing -----------------------------------------------------------------------------

void AircraftSelectScreen::render() {
    Screen::render();
    render::Renderer* r = app::currentRenderer();
    if (r == nullptr || r->device() == nullptr) return;
    // Before the widgets: the rating rows lie inside previewRect and must be drawn over the
    // aircraft.
    renderPreview();
    drawThumbnails();
    if (name) (void)name->draw(r, kUntinted);
    for (gui::Button* b : {previous.get(), next.get(), pageLeft.get(), pageRight.get()}) {
        if (b != nullptr) app::drawButton(*b);
    }
    // The status label is drawn in there as well, so without a preview aircraft the award notice
    // does not appear either.
    if (preview) drawRatings();
}

void AircraftSelectScreen::drawThumbnails() {
    render::Renderer* r = app::currentRenderer();
    for (std::int32_t k = 0; k < kPerPage; ++k) {
        gui::Button* button = thumbnailButtons[static_cast<std::size_t>(k)].get();
        if (button == nullptr) continue;
        const std::int32_t at = pageShown * kPerPage + k;
        // Compared by name, since selected counts in the full list and at in offered. When the
        // selection is on another page, no thumbnail here is marked.
        const bool isSelected = hasAircraft(selected) && at < static_cast<std::int32_t>(offered.size()) &&
                                sys::equalsNoCase(offered[static_cast<std::size_t>(at)],
                                                  aircraftNames()[static_cast<std::size_t>(selected)]);
        if (isSelected) {
            (void)button->draw(r, kUntinted);
            continue;
        }
        // Dimmed, then darkened again through the button face, or lit while pointed at.
        image::Texture* picture = button->texture();
        (void)button->draw(r, kDimmed);
        // The button borrows the face texture for one drawButton call. Its own picture must go
        // back afterwards, or the next frame would find the face in its place.
        button->setTexture(buttonTexture());
        app::drawButton(*button);
        button->setTexture(picture);
    }
}

void AircraftSelectScreen::drawRatings() {
    render::Renderer* r = app::currentRenderer();
    if (status) (void)status->draw(r, kUntinted);
    for (int i = 0; i < kRatingCount; ++i) {
        if (gui::TextLabel* caption = captions[static_cast<std::size_t>(i)].get()) (void)caption->draw(r, kUntinted);
        if (gui::ScreenElement* bar = bars[static_cast<std::size_t>(i)].get()) (void)bar->draw(r, kBarTint);
    }
    // The caption without a bar; the power plant text stands where its bar would be.
    if (gui::TextLabel* caption = captions[kRatingCount].get()) (void)caption->draw(r, kUntinted);
    if (power) (void)power->draw(r, kBarTint);
}

}  // namespace screens
