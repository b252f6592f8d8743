/*
 * Drives a two-page settings screen whose pages share one background element and one OK and Back
 * pair. begin copies the settings into working members, load builds the widgets and selects those
 * members' values in them, and update reads the radio groups back into the members. Nothing
 * reaches the settings until OK: the performance page stores its values and closes, while the
 * display page hands over to applyDisplayMode and stays open. release drops the widgets but keeps
 * the working members, so a later load shows choices that were not stored yet.
 */
#include "screens/display_screen.h"

#include <cstdio>

#include "app/services.h"
#include "engine/image/image_loader.h"
#include "engine/render/renderer.h"
#include "platform/base/log.h"

namespace screens {

namespace {

using app::Settings;

constexpr float kBoxSize[2] = {0.015f, 0.02f};
// One column per choice. makeQualityRows indexes this by choice number without a check, so no row
// in qualityRows may have more than five choices.
constexpr std::array<float, 5> kQualityBoxX{0.3385f, 0.4325f, 0.5575f, 0.683f, 0.808f};
constexpr float kWindowedRowY = 0.329f;
constexpr float kImmediateRowY = 0.3706f;
// The off box stands to the right of the on box, although it is box 0 of its pair.
constexpr float kOffBoxX = 0.533f;
constexpr float kOnBoxX = 0.439f;

struct Place {
    float x;
    float y;
};
// Previous and next for size, depth and rate, in Arrow order.
constexpr std::array<Place, DisplayScreen::kArrowCount> kArrowPlaces{
    {{0.366f, 0.47f}, {0.611f, 0.47f}, {0.366f, 0.544f}, {0.611f, 0.544f}, {0.366f, 0.618f}, {0.611f, 0.618f}}};
// In ModeLabel order. The heights repeat those of the arrow pairs in kArrowPlaces, so a row that
// moves must be changed in both tables.
constexpr std::array<float, DisplayScreen::kModeLabelCount> kLabelY{0.47f, 0.544f, 0.618f};
// These stand in until the first update of the display page, when writeModeLabels puts the real
// values in.
constexpr std::array<const char*, DisplayScreen::kModeLabelCount> kLabelPlaceholders{"Resolution", "Bits", "Hz"};

constexpr std::uint32_t kWhite = 0xFFFFFFFFu;
constexpr std::uint32_t kGrey = 0xFF444444u;

// A negative index falls back to adapter 0. Cast directly, -1 would become 4294967295.
std::uint32_t adapterOf(const Settings& s) { return s.adapterIndex > 0 ? static_cast<std::uint32_t>(s.adapterIndex) : 0u; }

// Two upper limits are checked: count is how many entries the renderer reports, kListSize how many
// the array can hold. Anything outside reads as 0, so with no sizes listed the label shows "0 x
// 0".
std::int32_t listed(const std::array<std::int32_t, render::Renderer::kListSize>& list, int count, std::int32_t index) {
    if (index < 0 || index >= count || index >= render::Renderer::kListSize) return 0;
    return list[static_cast<std::size_t>(index)];
}

// The group is null before load and after release; then nothing is drawn.
void drawRadios(gui::RadioGroup* group, render::Renderer& r) {
    if (group != nullptr) (void)group->drawRadioGroup(&r, kWhite, kWhite, kGrey, kGrey);
}

}  // namespace

// The row number here is also the index into quality and qualityValues, so the order ties all
// three together. The member pointers let begin and storeQualityOptions copy every option in one
// loop. A maximum need not share its option's name: terrainBumpmapping is limited by
// bumpMappingMax.
const std::array<QualityRow, kQualityRowCount>& qualityRows() {
    static const std::array<QualityRow, kQualityRowCount> rows{{
        {"Env Mapping", 3, 0.31f, &Settings::envMapping, &Settings::envMappingMax},
        {"Reflections", 5, 0.35168f, &Settings::reflections, &Settings::reflectionsMax},
        {"Wavy Reflections", 2, 0.39336f, &Settings::wavyReflections, &Settings::wavyReflectionsMax},
        {"Terrain Detail", 2, 0.43504f, &Settings::terrainDetail, &Settings::terrainDetailMax},
        {"Terrain Bumpmapping", 2, 0.47672f, &Settings::terrainBumpmapping, &Settings::bumpMappingMax},
        {"Shadow Detail", 2, 0.5184f, &Settings::shadowDetail, nullptr},
        {"Particle FX", 2, 0.56008f, &Settings::particleFx, nullptr},
        {"Terrain Extent", 2, 0.60176f, &Settings::terrainExtent, nullptr},
        {"Object Visibility", 3, 0.64344f, &Settings::objectVisibility, nullptr},
    }};
    return rows;
}

DisplayScreen::DisplayScreen() { backgroundName = ".\\resolutionScreen.jpg"; }

// Derived parts are already gone when this runs, so the call names this class's own release
// instead of relying on an override.
DisplayScreen::~DisplayScreen() { DisplayScreen::release(); }

gui::Button* DisplayScreen::pageTab(int index) const {
    return index == 0 || index == 1 ? tabs[static_cast<std::size_t>(index)].get() : nullptr;
}

gui::RadioGroup* DisplayScreen::qualityGroup(int row) const {
    return row >= 0 && row < kQualityRowCount ? quality[static_cast<std::size_t>(row)].group.get() : nullptr;
}

// An unknown row gives 0, which is also the value of a row's first choice; callers cannot tell the
// two apart.
std::int32_t DisplayScreen::qualityValue(int row) const {
    return row >= 0 && row < kQualityRowCount ? qualityValues[static_cast<std::size_t>(row)] : 0;
}

// Widths and heights are parallel lists with one shared count, so the same index must be used for
// both to get a real size.
std::int32_t DisplayScreen::listedWidth(std::int32_t index) const {
    const render::Renderer* r = app::currentRenderer();
    return r != nullptr ? listed(r->sizeWidths(), r->sizeCount(), index) : 0;
}

std::int32_t DisplayScreen::listedHeight(std::int32_t index) const {
    const render::Renderer* r = app::currentRenderer();
    return r != nullptr ? listed(r->sizeHeights(), r->sizeCount(), index) : 0;
}

std::int32_t DisplayScreen::listedRate(std::int32_t index) const {
    const render::Renderer* r = app::currentRenderer();
    return r != nullptr ? listed(r->refreshRates(), r->refreshCount(), index) : 0;
}

// ---- begin, load, release ----------------------------------------------------------------

void DisplayScreen::begin() {
    Screen::begin();
    const Settings& s = app::globalSettings();
    windowedOn = s.windowed;
    immediateOn = s.immediatePresentation;
    for (std::size_t i = 0; i < qualityRows().size(); ++i) qualityValues[i] = s.*(qualityRows()[i].value);
    // These defaults hold when there is no renderer or when nothing in its lists matches the
    // current display.
    is32Bit = false;
    sizeAt = 0;
    refreshAt = 0;
    if (const render::Renderer* r = app::currentRenderer(); r != nullptr) {
        gfx::Format format = gfx::Format::Unknown;
        // The format goes through a local and reaches mode only on success. If the query fails on
        // the first begin, mode.format is still 0 and the depth is taken as 16 bit.
        if (r->adapterDisplayMode(adapterOf(s), mode.width, mode.height, format, mode.refreshHz) == S_OK) {
            mode.format = static_cast<std::int32_t>(format);
        }
        is32Bit = mode.format == kA8R8G8B8 || mode.format == kX8R8G8B8;
        // The last matching entry, as the lists are searched from the front without stopping.
        for (int i = 0; i < r->sizeCount(); ++i) {
            // If entries 2 and 5 both match, sizeAt ends at 5; with no match it stays 0.
            if (listedWidth(i) == mode.width && listedHeight(i) == mode.height) sizeAt = i;
        }
        for (int i = 0; i < r->refreshCount(); ++i) {
            if (listedRate(i) == mode.refreshHz) refreshAt = i;
        }
    }
    // The stored index stays in place until a display page update with full screen selected calls
    // lookUpMode. A player who stays windowed throughout therefore has the same index written back
    // by storeDisplayChoice.
    chosenMode = s.displayModeIndex;
}

Status DisplayScreen::load() {
    if (const Status s = Screen::load(); s != S_OK) return s;
    render::Renderer* r = app::currentRenderer();
    const sys::ContentFolder pics = app::screenEnvironment().startFolder.subfolder("pics");
    // Loaded whichever page is showing, so changing pages later is just a change of pointer. A
    // failure returns before any widget is made, a state the null checks in the other methods
    // allow for.
    if (const Status s = image::loadTexture(performanceTexture, r->deviceContext(), pics, "performanceScreen.jpg");
        s != S_OK) {
        qxlog::writeOnce(qxlog::Level::Error, "display", "picture %s not loaded: %s",
                         pics.pathForNotice("performanceScreen.jpg").c_str(), statusText(s));
        return s;
    }
    // Must be taken before showPagePicture runs. That call may put the performance picture into
    // the element, as pageNumber survives a release and load, and the display picture could then
    // no longer be found through it.
    displayTexture = backgroundElement() != nullptr ? backgroundElement()->texture() : nullptr;
    makeWidgets(r);
    // Needs the groups from makeWidgets, since it skips those that do not exist.
    showQualityOptions();
    // The pictures carry the buttons' words.
    if (okButton() != nullptr) okButton()->setText(nullptr);
    if (backButton() != nullptr) backButton()->setText(nullptr);
    showPagePicture();
    return S_OK;
}

void DisplayScreen::makeWidgets(render::Renderer* r) {
    input::InputEngine* in = app::services().input;
    tabs[0] = std::make_unique<gui::Button>(0.275f, 0.223f, 0.2f, 0.04f, r, buttonTexture(), in);
    tabs[1] = std::make_unique<gui::Button>(0.525f, 0.223f, 0.2f, 0.04f, r, buttonTexture(), in);
    makeBoxPair(windowedBoxes, kWindowedRowY, r);
    makeBoxPair(immediateBoxes, kImmediateRowY, r);
    for (std::size_t i = 0; i < arrows.size(); ++i) {
        arrows[i] = std::make_unique<gui::Button>(kArrowPlaces[i].x, kArrowPlaces[i].y, 0.025f, 0.033f, r,
                                                  buttonTexture(), in);
    }
    for (std::size_t i = 0; i < labels.size(); ++i) {
        labels[i] = std::make_unique<gui::TextLabel>(kLabelPlaceholders[i], 0.408f, kLabelY[i], 0.187f, 0.033f, r, in);
    }
    makeQualityRows(r);
}

void DisplayScreen::makeBoxPair(BoxPair& pair, float y, render::Renderer* r) {
    input::InputEngine* in = app::services().input;
    pair.group = std::make_unique<gui::RadioGroup>();
    pair.boxes[0] = std::make_unique<gui::CheckBox>(nullptr, kOffBoxX, y, kBoxSize[0], kBoxSize[1], r,
                                                    uncheckedTexture(), checkedTexture(), in);
    pair.boxes[1] = std::make_unique<gui::CheckBox>(nullptr, kOnBoxX, y, kBoxSize[0], kBoxSize[1], r,
                                                    uncheckedTexture(), checkedTexture(), in);
    // The order of adding gives the numbers used elsewhere: showQualityOptions selects 1 for on
    // and updateDisplayPage tests for 1, so the off box has to go in first. The group gets plain
    // pointers; the pair keeps ownership.
    for (const auto& box : pair.boxes) pair.group->radioGroupAdd(box.get());
}

void DisplayScreen::makeQualityRows(render::Renderer* r) {
    input::InputEngine* in = app::services().input;
    for (std::size_t row = 0; row < quality.size(); ++row) {
        QualityBoxes& q = quality[row];
        // Assigning the new group first destroys an old one before clear deletes the boxes it
        // points at.
        q.group = std::make_unique<gui::RadioGroup>();
        q.boxes.clear();
        for (int k = 0; k < qualityRows()[row].choices; ++k) {
            q.boxes.push_back(std::make_unique<gui::CheckBox>(nullptr, kQualityBoxX[static_cast<std::size_t>(k)],
                                                              qualityRows()[row].y, kBoxSize[0], kBoxSize[1], r,
                                                              uncheckedTexture(), checkedTexture(), in));
            // The group keeps the box's address. The vector may move its unique_ptrs as it grows,
            // but the boxes themselves stay where they are.
            q.group->radioGroupAdd(q.boxes.back().get());
        }
    }
}

void DisplayScreen::release() {
    // The groups point at their boxes: they go first.
    for (QualityBoxes& q : quality) {
        q.group.reset();
        q.boxes.clear();
    }
    for (BoxPair* pair : {&windowedBoxes, &immediateBoxes}) {
        pair->group.reset();
        for (auto& box : pair->boxes) box.reset();
    }
    for (auto& arrow : arrows) arrow.reset();
    for (auto& label : labels) label.reset();
    for (auto& tab : tabs) tab.reset();
    // Borrowed from the base, which deletes it.
    displayTexture = nullptr;
    // The element may be showing performanceTexture, which the next line deletes, so its pointer
    // is cleared first. The base is released last because its element is still needed here.
    if (backgroundElement() != nullptr) backgroundElement()->setTexture(nullptr);
    performanceTexture.reset();
    Screen::release();
}

void DisplayScreen::showPagePicture() {
    if (gui::ScreenElement* bg = backgroundElement(); bg != nullptr) {
        bg->setTexture(pageNumber == kPerformancePage ? performanceTexture.get() : displayTexture);
    }
}

// Selects from the working members, not from the settings; the settings supply just the device
// maxima.
void DisplayScreen::showQualityOptions() {
    if (windowedBoxes.group) windowedBoxes.group->radioGroupSelect(windowedOn ? 1 : 0);
    if (immediateBoxes.group) immediateBoxes.group->radioGroupSelect(immediateOn ? 1 : 0);
    const Settings& s = app::globalSettings();
    for (std::size_t row = 0; row < quality.size(); ++row) {
        QualityBoxes& q = quality[row];
        if (!q.group) continue;
        q.group->radioGroupSelect(qualityValues[row]);
        const QualityRow& info = qualityRows()[row];
        if (info.maximum == nullptr) continue;
        // The first box stays whatever the device allows: there is always a choice.
        const std::int32_t allowed = s.*(info.maximum);
        for (std::size_t k = 0; k < q.boxes.size(); ++k) {
            // With a maximum of 2, a row of five boxes shows boxes 0, 1 and 2 and hides 3 and 4. A
            // maximum of 0 or less leaves box 0 alone.
            q.boxes[k]->setVisible(k == 0 || static_cast<std::int32_t>(k) <= allowed);
        }
    }
}

void DisplayScreen::storeQualityOptions() {
    Settings& s = app::globalSettings();
    // Values go in as chosen, with no limit applied here. After a display switch,
    // storeDisplayChoice clamps them to the new device once this has run.
    for (std::size_t i = 0; i < qualityRows().size(); ++i) s.*(qualityRows()[i].value) = qualityValues[i];
}

// ---- keys ----------------------------------------------------------------------------------

void DisplayScreen::keys() {
    Screen::keys();
    // Escape is the base's: it clicks and closes, storing nothing.
    if (done) return;
    // Back is tested before OK and each returns, so one pass acts on one of them at most.
    if (backButton() != nullptr && backButton()->wasClicked()) {
        app::playClickSound();
        done = true;
        return;
    }
    if (okButton() != nullptr && okButton()->wasClicked()) {
        app::playClickSound();
        if (pageNumber == kDisplayPage) {
            // The screen stays open, made anew on whatever device the switch left.
            applyDisplayMode();
        } else {
            storeQualityOptions();
            done = true;
        }
        // applyDisplayMode may have released and rebuilt the widgets, so the tabs and arrows are
        // left for the next pass.
        return;
    }
    if (tabs[0] && tabs[0]->wasClicked()) {
        pageNumber = kDisplayPage;
        showPagePicture();
    }
    if (tabs[1] && tabs[1]->wasClicked()) {
        pageNumber = kPerformancePage;
        showPagePicture();
    }
    // Tested after the tabs, so the arrows already follow a page change made in this pass.
    if (pageNumber == kDisplayPage) handleModeArrows();
}

void DisplayScreen::handleModeArrows() {
    auto clickedArrow = [this](Arrow which) {
        if (!arrows[which] || !arrows[which]->wasClicked()) return false;
        app::playClickSound();
        return true;
    };
    // A step moves just the index. The matching mode and the label text follow in the next
    // updateDisplayPage.
    if (clickedArrow(kSizeNext)) stepSize(true);
    if (clickedArrow(kSizePrevious)) stepSize(false);
    // Two depths only: both arrows flip between them.
    if (clickedArrow(kDepthNext)) is32Bit = !is32Bit;
    if (clickedArrow(kDepthPrevious)) is32Bit = !is32Bit;
    if (clickedArrow(kRateNext)) stepRefresh(true);
    if (clickedArrow(kRatePrevious)) stepRefresh(false);
}

void DisplayScreen::stepSize(bool forward) {
    const render::Renderer* r = app::currentRenderer();
    const int count = r != nullptr ? r->sizeCount() : 0;
    if (count <= 0) return;
    // The index may come from a longer list or an earlier device, so it is brought into range
    // before stepping.
    if (sizeAt < 0 || sizeAt >= count) sizeAt = 0;
    // At most once round the list: a list with no size large enough ends where it began.
    for (int steps = 0; steps < count; ++steps) {
        if (forward) {
            sizeAt = (sizeAt + 1) % count;
        } else {
            app::wrapDecrement(sizeAt, count);
        }
        // Both measures must be large enough: 720 x 400 is passed over for its height. If entry 0
        // is 320 x 200 and entry 1 is 640 x 480, stepping forward from the last entry lands on 1.
        if (listedWidth(sizeAt) >= kLeastWidth && listedHeight(sizeAt) >= kLeastHeight) break;
    }
}

// Steps through every listed rate without asking whether it goes with the chosen size. lookUpMode
// finds that out, and OK is hidden when the combination does not exist.
void DisplayScreen::stepRefresh(bool forward) {
    const render::Renderer* r = app::currentRenderer();
    const int count = r != nullptr ? r->refreshCount() : 0;
    if (count <= 0) return;
    if (refreshAt < 0 || refreshAt >= count) refreshAt = 0;
    if (forward) {
        refreshAt = (refreshAt + 1) % count;
    } else {
        app::wrapDecrement(refreshAt, count);
    }
}

// ---- update --------------------------------------------------------------------------------

void DisplayScreen::update() {
    Screen::update();
    if (pageNumber == kDisplayPage) {
        updateDisplayPage();
    } else {
        updatePerformancePage();
    }
}

void DisplayScreen::updateDisplayPage() {
    // Both pages place the shared buttons anew in each update, because their positions differ: OK
    // is 0.158 wide here and 0.108 on the performance page.
    if (gui::Button* back = backButton(); back != nullptr) {
        back->setPosition(0.321f, 0.711f);
        back->setSize(0.108f, 0.048f);
    }
    gui::Button* ok = okButton();
    if (ok != nullptr) {
        ok->setPosition(0.546f, 0.711f);
        ok->setSize(0.158f, 0.048f);
    }
    // Read before the groups are updated further down. A selection other than 1 counts as off.
    if (windowedBoxes.group) windowedOn = windowedBoxes.group->radioGroupSelected() == 1;
    if (immediateBoxes.group) immediateOn = immediateBoxes.group->radioGroupSelected() == 1;
    if (windowedOn) {
        enableModeChoice(false);
        // A window needs no listed mode, so OK comes back even if the last lookup gave -1.
        if (ok != nullptr) ok->setVisible(true);
    } else {
        enableModeChoice(true);
        // Must come before the OK test below, which relies on a chosenMode that fits the current
        // size, depth and rate.
        lookUpMode();
        // A mode the adapter does not offer cannot be switched to.
        if (ok != nullptr) ok->setVisible(chosenMode != -1);
    }
    writeModeLabels();
    // Clicks here count from the next frame on.
    if (windowedBoxes.group) windowedBoxes.group->radioGroupUpdate(frameTimeMs());
    if (immediateBoxes.group) immediateBoxes.group->radioGroupUpdate(frameTimeMs());
}

void DisplayScreen::enableModeChoice(bool enabled) {
    for (const auto& box : immediateBoxes.boxes) {
        if (box) box->setVisible(enabled);
    }
    for (const auto& arrow : arrows) {
        if (arrow) arrow->setVisible(enabled);
    }
    for (const auto& label : labels) {
        if (label) label->setVisible(enabled);
    }
}

void DisplayScreen::lookUpMode() {
    const render::Renderer* r = app::currentRenderer();
    // Without a renderer the last chosenMode and format stay as they are.
    if (r == nullptr) return;
    const std::uint32_t adapter = adapterOf(app::globalSettings());
    const std::int32_t w = listedWidth(sizeAt);
    const std::int32_t h = listedHeight(sizeAt);
    const std::int32_t hz = listedRate(refreshAt);
    // Adapters offer a depth in either of two layouts; the first is asked for first.
    mode.format = is32Bit ? kA8R8G8B8 : kX1R5G5B5;
    chosenMode = r->findDisplayMode(adapter, w, h, static_cast<gfx::Format>(mode.format), hz);
    if (chosenMode == -1) {
        mode.format = is32Bit ? kX8R8G8B8 : kR5G6B5;
        chosenMode = r->findDisplayMode(adapter, w, h, static_cast<gfx::Format>(mode.format), hz);
    }
}

void DisplayScreen::writeModeLabels() {
    // The longest text is two 11-character numbers, " x " and the ending zero, 26 bytes in all.
    char line[64];
    if (labels[kSizeLabel]) {
        std::snprintf(line, sizeof line, "%d x %d", listedWidth(sizeAt), listedHeight(sizeAt));
        labels[kSizeLabel]->setText(line);
    }
    if (labels[kDepthLabel]) labels[kDepthLabel]->setText(is32Bit ? "32bit" : "16bit");
    if (labels[kRateLabel]) {
        std::snprintf(line, sizeof line, "%dHz", listedRate(refreshAt));
        labels[kRateLabel]->setText(line);
    }
}

void DisplayScreen::updatePerformancePage() {
    if (gui::Button* ok = okButton(); ok != nullptr) {
        // The display page may have hidden OK for want of a matching mode; that must not carry
        // over to this page.
        ok->setVisible(true);
        ok->setPosition(0.573f, 0.718f);
        ok->setSize(0.108f, 0.048f);
    }
    if (gui::Button* back = backButton(); back != nullptr) {
        back->setPosition(0.323f, 0.718f);
        back->setSize(0.108f, 0.048f);
    }
    for (std::size_t row = 0; row < quality.size(); ++row) {
        if (!quality[row].group) continue;
        // Updated first and read afterwards, so a click here counts in the same frame, unlike on
        // the display page. The result stays in qualityValues until OK, so Back can still drop it.
        quality[row].group->radioGroupUpdate(frameTimeMs());
        qualityValues[row] = quality[row].group->radioGroupSelected();
    }
}

// ---- render --------------------------------------------------------------------------------

void DisplayScreen::render() {
    Screen::render();
    render::Renderer* r = app::currentRenderer();
    // Without a device there is nothing to draw with, so the page's widgets are skipped.
    if (r == nullptr || r->device() == nullptr) return;
    if (pageNumber == kDisplayPage) {
        renderDisplayPage(*r);
    } else {
        renderPerformancePage(*r);
    }
}

void DisplayScreen::renderDisplayPage(render::Renderer& r) {
    // Each page draws just the tab that leads to the other one.
    if (tabs[1]) app::drawButton(*tabs[1]);
    for (const auto& arrow : arrows) {
        if (arrow) app::drawButton(*arrow);
    }
    for (const auto& label : labels) {
        if (!label) continue;
        // Greyed while the mode does not apply.
        if (windowedOn) {
            // The colours are set before every draw because windowedOn can change from one frame
            // to the next.
            label->setTextColours(kGrey, 0);
        } else {
            label->setTextColours(kWhite, kGrey);
        }
        (void)label->draw(&r, kWhite);
    }
    drawRadios(windowedBoxes.group.get(), r);
    drawRadios(immediateBoxes.group.get(), r);
}

void DisplayScreen::renderPerformancePage(render::Renderer& r) {
    if (tabs[0]) app::drawButton(*tabs[0]);
    for (const QualityBoxes& q : quality) drawRadios(q.group.get(), r);
}

}  // namespace screens
