/*
 * Shows the credits as eight lines that type themselves out one after another, until OK, Enter or
 * Escape closes the screen. A fixed table gives each line its place, look and starting delay, and
 * a line's number selects both its table row and its text. load builds the lines and starts them
 * all at once, so their delays run from one common moment; update then advances them by the frame
 * time and render draws them. release drops the lines, so a new load types the credits from the
 * beginning.
 */
#include "screens/credits_screen.h"

#include <cstdio>

#include "app/language_entries.h"
#include "app/language_table.h"
#include "app/services.h"
#include "app/settings.h"
#include "engine/input/input_engine.h"

namespace screens {

namespace {

constexpr int kReturn = 28;
constexpr int kKeypadEnter = 156;

constexpr std::uint32_t kWhite = 0xFFFFFFFFu;
constexpr std::uint32_t kBlack = 0xFF000000u;

// The people behind each part; line feeds break them into lines.
constexpr const char* kProgrammingCredits = "The Quarvelind team\nflight model, world, matches and network";
constexpr const char* kGraphicsCredits =
    "The Quarvelind team\nbackdrops and widgets painted by code\naircraft and landscapes built by our generators";
constexpr const char* kSoundCredits = "The Quarvelind team\nsounds and music synthesised from scratch";

// How one line looks and when it starts. Positions and sizes are fractions of the screen.
struct LineLayout {
    float x;
    float y;
    float width;
    float height;
    float textScale;  // 0: the element's own
    bool ownColours;  // false: the element's default colours
    std::uint32_t text;
    std::uint32_t shadow;
    int delayMs;
    bool credits;  // laid out from the top, centred across
};

// Rows stand in the order of CreditsScreen::Line, because load uses one index for the row and the
// text. A row left out would not fail to compile: the last entry would be all zeros, with no size
// and no delay. The delays grow down the table, so the lines start from top to bottom.
constexpr LineLayout kLayout[CreditsScreen::kLineCount] = {
    {0.4f, 0.18f, 0.2f, 0.05f, 1.5f, true, 0xFF00FF00u, 0xFF004400u, 100, false},
    {0.4f, 0.25f, 0.2f, 0.05f, 1.1f, true, kWhite, kBlack, 500, false},
    {0.4f, 0.29f, 0.2f, 0.05f, 0.0f, false, 0, 0, 1000, true},
    {0.4f, 0.34f, 0.2f, 0.05f, 1.1f, true, kWhite, kBlack, 1600, false},
    {0.4f, 0.38f, 0.2f, 0.05f, 0.0f, false, 0, 0, 2000, true},
    {0.4f, 0.53f, 0.2f, 0.05f, 1.1f, true, kWhite, kBlack, 3200, false},
    {0.4f, 0.57f, 0.2f, 0.05f, 0.0f, false, 0, 0, 3600, true},
    {0.3f, 0.7f, 0.4f, 0.05f, 0.0f, true, kWhite, kBlack, 4600, false},
};

// There is no default label, so a compiler can warn when a new line has no text here. The count
// itself gives an empty string.
std::string lineText(CreditsScreen::Line which) {
    const app::LanguageTable& texts = app::languageTable();
    switch (which) {
        case CreditsScreen::kVersion: return creditsVersionLine(app::globalSettings().programVersion);
        case CreditsScreen::kProgrammingHeading: return texts.entry(app::lang::kProgrammingHeading);
        case CreditsScreen::kProgrammingCredits: return kProgrammingCredits;
        case CreditsScreen::kGraphicsHeading: return "Graphics:";
        case CreditsScreen::kGraphicsCredits: return kGraphicsCredits;
        case CreditsScreen::kSoundHeading: return "Sound & Music:";
        case CreditsScreen::kSoundCredits: return kSoundCredits;
        case CreditsScreen::kClosing: return texts.entry(app::lang::kCreditsClosing);
        case CreditsScreen::kLineCount: break;
    }
    return {};
}

}  // namespace

// The version is held in hundredths: 105 gives 105 / 100 = 1 and 105 % 100 = 5, and the precision
// of 2 pads this to 1.05. Without the padding it would read 1.5, the same as version 150 without
// its last zero.
std::string creditsVersionLine(std::int32_t version) {
    char line[64];
    std::snprintf(line, sizeof line, "%s%d.%.2d", "Quarvelind v ", version / 100, version % 100);
    return line;
}

CreditsScreen::CreditsScreen() {
    showOk = true;
    showBack = false;
    hoverStyle = true;
    backgroundName = ".\\blankscreen.jpg";
}

// Names this class's release directly, as no derived override can be reached from a destructor.
CreditsScreen::~CreditsScreen() { CreditsScreen::release(); }

// The count and anything above it give 0 instead of a read past the table.
int CreditsScreen::startDelayMs(Line which) { return which < kLineCount ? kLayout[which].delayMs : 0; }

Status CreditsScreen::load() {
    // The base goes first, since the title and the OK button used below are its own. If it fails,
    // no line is made and its status is passed on.
    if (const Status s = Screen::load(); s != S_OK) return s;
    render::Renderer* r = app::currentRenderer();
    input::InputEngine* in = app::services().input;
    titleLabel()->setText("");
    for (std::size_t i = 0; i < kLineCount; ++i) {
        const LineLayout& l = kLayout[i];
        const std::string text = lineText(static_cast<Line>(i));
        auto element = std::make_unique<gui::TypewriterText>(text.c_str(), l.x, l.y, l.width, l.height, r, in);
        // A scale of 0 in the table leaves the element's own text size in place.
        if (l.textScale > 0.0f) element->setTextScale(l.textScale);
        if (l.ownColours) element->setTextColours(l.text, l.shadow);
        if (l.credits) element->setTextAlign(gui::align::Top, gui::align::Centre);
        // Only sets the timing; the characters appear as update passes on the frame time.
        element->typewriterStart(l.delayMs, kMsPerCharacter);
        lines[i] = std::move(element);
    }
    if (gui::Button* ok = okButton(); ok != nullptr) ok->setPosition(0.4f, 0.75f);
    // The lines' delays count from here, and so does the screen's time.
    Screen::begin();
    return S_OK;
}

void CreditsScreen::release() {
    for (auto& element : lines) element.reset();
    Screen::release();
}

void CreditsScreen::keys() {
    Screen::keys();
    // Escape is the base's: it has closed the screen with its click.
    if (done) return;
    const input::InputEngine* in = app::services().input;
    gui::Button* ok = okButton();
    const bool clicked = ok != nullptr && ok->wasClicked();
    // Without an input engine only the OK button counts. Button and key in the same frame still
    // give one click sound, as both lead to the same branch.
    const bool key = in != nullptr &&
                     (in->isKeyPressed(kReturn) || in->isKeyPressed(kKeypadEnter));
    if (clicked || key) {
        app::playClickSound();
        done = true;
    }
}

void CreditsScreen::update() {
    Screen::update();
    for (auto& element : lines) {
        // Typing follows elapsed time and not the number of frames, so its pace is the same at any
        // frame rate.
        if (element) element->update(frameTimeMs());
    }
}

void CreditsScreen::render() {
    Screen::render();
    render::Renderer* r = app::currentRenderer();
    if (r == nullptr) return;
    for (auto& element : lines) {
        if (element) (void)element->draw(r, kWhite);
    }
}

}  // namespace screens
