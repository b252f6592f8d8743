/*
 * Shows a pilot's record as labels, medals and insignia while a worker thread fetches the ranking.
 * The constructor only stores its inputs; begin starts the request, update polls it, and once the
 * worker has ended the reply goes through rankingFromReply into the member ranking. load fills the
 * pictures first and then builds the elements that point at them, and release undoes this in the
 * opposite order. The request, ranking and statusLine live outside that pair, so a reply may
 * arrive with or without labels, and the next load shows whatever has been received by then.
 */
#include "screens/pilot_stats_screen.h"

#include <cstdio>

#include "app/process_flags.h"
#include "app/services.h"
#include "engine/image/image_loader.h"
#include "engine/render/renderer.h"
#include "net/service_requests.h"
#include "platform/base/log.h"

namespace screens {

namespace {

constexpr const char* kLog = "stats";
constexpr const char* kRetrieving = "Retrieving data...";
constexpr const char* kRetrieved = "Retrieving data...complete";
// A pilot name or host the request line cannot carry; nothing is sent.
constexpr const char* kCannotAsk = "Invalid request.";
constexpr const char* kCannotStart = "Could not start the request.";

constexpr float kBadgeWidth = 0.042f;
constexpr float kBadgeHeight = 0.056f;
constexpr float kMedalLeft = 0.54f;
constexpr float kMedalStep = 0.044f;
// Smaller than kBadgeWidth, so neighbouring insignia overlap by 0.005, while the medal step of
// 0.044 leaves a gap of 0.002.
constexpr float kInsigniaStep = 0.037f;
constexpr float kInsigniaY = 0.34f;

// The five medal rows: the first medal of each and its y.
struct MedalRow {
    int first;
    int count;
    float y;
};
// Each first is the sum of the counts before it, so the rows cover medals 0 to 27 once each. The
// grouping matches medalPictureNames. A gap here would leave a medal without an element, and a
// count too large would index past the medal arrays in makeElements.
constexpr std::array<MedalRow, 5> kMedalRows{{{0, 5, 0.408f}, {5, 5, 0.475f}, {10, 5, 0.542f}, {15, 5, 0.608f},
                                               {20, 8, 0.676f}}};

// Without a NUL, find gives npos and substr then returns the whole text.
std::string_view untilNul(std::string_view text) { return text.substr(0, text.find('\0')); }

}  // namespace

std::optional<std::string> rankingFromReply(std::string_view reply) {
    // Cut first, so that a line feed behind the NUL does not count.
    reply = untilNul(reply);
    const std::size_t lineFeed = reply.find('\n');
    if (lineFeed == std::string_view::npos) return std::nullopt;
    // For "OK\n12 of 340" the line feed is at 2 and the result is "12 of 340". A line feed as the
    // last character gives an empty string, not none, because substr may start exactly at the end.
    return std::string(reply.substr(lineFeed + 1, kMaxRankingTextLength));
}

const std::array<std::string, game::kMedalCount>& PilotStatsScreen::medalPictureNames() {
    // Built once, on the first call. The index i runs on across the groups, so "medalExp1.tga" is
    // 0, "medalMarks1.tga" is 5 and "medalAircraft8.tga" is 27. The counts have to add up to
    // kMedalCount: fewer leave empty names, more write past the array.
    static const std::array<std::string, game::kMedalCount> names = [] {
        std::array<std::string, game::kMedalCount> n;
        std::size_t i = 0;
        for (const auto& [kind, count] : {std::pair{"Exp", 5}, std::pair{"Marks", 5}, std::pair{"Stealth", 5},
                                          std::pair{"Val", 5}, std::pair{"Aircraft", 8}}) {
            for (int k = 1; k <= count; ++k) n[i++] = std::string("medal") + kind + std::to_string(k) + ".tga";
        }
        return n;
    }();
    return names;
}

const std::vector<shell::FileFilter>& PilotStatsScreen::pictureFilters() {
    static const std::vector<shell::FileFilter> filters{{"All Files (*.*)", {"*.*"}},
                                                        {"BMP Files (.bmp)", {"*.bmp"}},
                                                        {"TGA Files (.tga)", {"*.tga"}},
                                                        {"JPG Files (.jpg)", {"*.jpg"}},
                                                        {"JPEG Files (.jpeg)", {"*.jpeg"}}};
    return filters;
}

// The pilot's record is held by reference, not copied. Later changes to rank or medals show at the
// next render, but the text labels change only when load runs showValues again.
PilotStatsScreen::PilotStatsScreen(ServiceAddress service, const game::PilotStats& pilot, PilotStatsOptions options)
    : address(std::move(service)), pilot(pilot), options(std::move(options)) {
    backgroundName = ".\\pilotstatsscreen.jpg";
    showOk = true;
    showBack = false;
}

PilotStatsScreen::~PilotStatsScreen() {
    // Named with its class because a virtual call in a destructor would not reach a derived
    // override anyway.
    PilotStatsScreen::release();
    dropRequest();
}

// The range is tested on the signed value before the cast; -1 cast first would become a huge
// index. The three accessors below work the same way, and all four also give null while nothing is
// loaded.
image::Texture* PilotStatsScreen::medalPicture(int medal) const {
    return medal >= 0 && medal < game::kMedalCount ? medalPictures[static_cast<std::size_t>(medal)].get() : nullptr;
}

gui::ScreenElement* PilotStatsScreen::medalElement(int medal) const {
    return medal >= 0 && medal < game::kMedalCount ? medals[static_cast<std::size_t>(medal)].get() : nullptr;
}

gui::ScreenElement* PilotStatsScreen::insigniaElement(int rank) const {
    return rank >= 0 && rank < game::kRankCount ? insigniaElements[static_cast<std::size_t>(rank)].get() : nullptr;
}

gui::TextLabel* PilotStatsScreen::valueLabel(int index) const {
    return index >= 0 && index < kValueCount ? values[static_cast<std::size_t>(index)].get() : nullptr;
}

void PilotStatsScreen::begin() {
    Screen::begin();
    startStatsRequest();
}

void PilotStatsScreen::startStatsRequest() {
    // An earlier request is cancelled and joined first, so the screen never has two workers at
    // once.
    dropRequest();
    const std::optional<std::string> path = net::pilotRankingUrl(pilot.userName);
    auto next = std::make_unique<net::WebRequest>();
    // The new request stays in a local until its thread runs. On either failure it is destroyed
    // here and the member stays null, so pollRequest does nothing and the failure message is not
    // overwritten.
    if (!path || !next->setRequestTarget(address.host, *path)) {
        qxlog::write(qxlog::Level::Warning, kLog, "the ranking cannot be asked for this pilot name or service host");
        setStatus(kCannotAsk);
        return;
    }
    next->setRequestPort(address.port);
    next->setRequestTimeout(kRequestTimeoutMs);
    if (!next->startThread()) {
        setStatus(kCannotStart);
        return;
    }
    request = std::move(next);
}

// The order matters. Cancelling first keeps the join from waiting for the request to run its full
// course, and joining before the reset keeps the object alive for as long as the worker uses it.
void PilotStatsScreen::dropRequest() {
    if (!request) return;
    request->cancelRequest();
    request->joinThread();
    request.reset();
}

Status PilotStatsScreen::load() {
    if (const Status s = Screen::load(); s != S_OK) return s;
    titleLabel()->setText("");
    // The pictures come before the elements, which take raw pointers to them. On failure the
    // pictures already loaded stay in their members until release.
    if (const Status s = loadPictures(); s != S_OK) return s;
    makeElements();
    showValues();
    gui::Button* ok = okButton();
    ok->setText(nullptr);
    ok->setPosition(0.43f, 0.766f);
    ok->setSize(0.14f, 0.042f);
    return S_OK;
}

Status PilotStatsScreen::loadPictures() {
    const render::Renderer* r = app::currentRenderer();
    const image::DeviceContext context = r->deviceContext();
    const sys::ContentFolder pics = app::screenEnvironment().startFolder.subfolder("pics");
    // Loads one picture into its member and logs a failure with the file's path. The callers below
    // stop at the first status that is not S_OK, so one missing picture fails the whole load.
    auto load = [&](std::unique_ptr<image::Texture>& place, std::string_view file) {
        const Status s = image::loadTexture(place, context, pics, file);
        if (s != S_OK) {
            qxlog::write(qxlog::Level::Error, kLog, "picture %s not loaded: %s", pics.pathForNotice(file).c_str(),
                         statusText(s));
        }
        return s;
    };
    if (const Status s = load(insignia, kInsigniaPicture); s != S_OK) return s;
    for (int k = 0; k < game::kMedalCount; ++k) {
        const auto i = static_cast<std::size_t>(k);
        if (const Status s = load(medalPictures[i], medalPictureNames()[i]); s != S_OK) return s;
    }
    if (const Status s = game::loadAvatar(avatar, context, pics, options.avatarFolder); s != S_OK) {
        qxlog::write(qxlog::Level::Error, kLog, "no avatar picture loads: %s", statusText(s));
        return s;
    }
    return S_OK;
}

void PilotStatsScreen::makeElements() {
    render::Renderer* r = app::currentRenderer();
    input::InputEngine* in = app::services().input;
    name = std::make_unique<gui::TextLabel>(pilot.userName.c_str(), 0.132f, 0.35f, 0.06f, 0.03f, r, in);
    name->setTextAlign(gui::align::Centre, gui::align::Left);
    name->setTextColours(0xFF00FF00u, 0xFF000000u);
    change = std::make_unique<gui::TextLabel>(kChangeText, 0.132f, 0.41f, 0.06f, 0.03f, r, in);
    change->setTextAlign(gui::align::Centre, gui::align::Left);
    change->setTextScale(0.95f);
    avatarElement = std::make_unique<gui::Button>(0.045f, 0.332f, 0.063f, 0.088f, r, avatar.get(), in);
    // Medal 22, for example, is in the last row with k = 2, so it lands at x = 0.54 + 0.044 * 2 =
    // 0.628 and y = 0.676.
    for (const MedalRow& row : kMedalRows) {
        for (int k = 0; k < row.count; ++k) {
            const auto i = static_cast<std::size_t>(row.first + k);
            medals[i] = std::make_unique<gui::ScreenElement>(kMedalLeft + kMedalStep * static_cast<float>(k), row.y,
                                                             kBadgeWidth, kBadgeHeight, r, medalPictures[i].get(), in);
        }
    }
    // All the insignia share one texture; only the tint chosen in render tells the ranks apart.
    for (std::size_t rank = 0; rank < insigniaElements.size(); ++rank) {
        insigniaElements[rank] = std::make_unique<gui::ScreenElement>(
            kMedalLeft + kInsigniaStep * static_cast<float>(rank), kInsigniaY, kBadgeWidth, kBadgeHeight, r,
            insignia.get(), in);
    }
    // The labels stand 0.025 apart, from 0.506 for the first to 0.706 for the ninth. Their "..."
    // is replaced when load calls showValues next.
    for (std::size_t i = 0; i < values.size(); ++i) {
        values[i] = std::make_unique<gui::TextLabel>("...", 0.17f, 0.506f + 0.025f * static_cast<float>(i), 0.1f,
                                                     0.03f, r, in);
        values[i]->setTextAlign(gui::align::Centre, gui::align::Left);
    }
    // Starts from statusLine, so a message set before the label existed, or before a reload, is
    // shown again.
    status = std::make_unique<gui::TextLabel>(statusLine.c_str(), 0.35f, 0.6f, 0.3f, 0.05f, r, in);
    status->setTextColours(kStatusColour, 0);
}

void PilotStatsScreen::showValues() {
    char text[64];
    // The lambda reads the shared buffer, so each show has to follow the snprintf that fills it.
    auto show = [&](int i) { values[static_cast<std::size_t>(i)]->setText(text); };
    // Either the "..." the member starts with or a ranking that came before this load.
    values[0]->setText(ranking.c_str());
    values[1]->setText(std::string(game::rankName(pilot.rank)).c_str());
    std::snprintf(text, sizeof text, "%d", pilot.points);
    show(2);
    std::snprintf(text, sizeof text, "%d", pilot.games);
    show(3);
    // Twelve wins at 37.5 give "12  (37.50%)"; the doubled percent sign prints one.
    std::snprintf(text, sizeof text, "%d  (%.2f%%)", pilot.wins, static_cast<double>(pilot.winPercentage));
    show(4);
    std::snprintf(text, sizeof text, "%d  (%.2f%%)", pilot.lastPlaces, static_cast<double>(pilot.lastPlacePercentage));
    show(5);
    std::snprintf(text, sizeof text, "%d", pilot.kills);
    show(6);
    // This value is already in percent, unlike the best accuracy below, where 4250 is shown as
    // "42.50%".
    std::snprintf(text, sizeof text, "%.2f%%", static_cast<double>(pilot.accuracy));
    show(7);
    // Kept in hundredths of a percent.
    std::snprintf(text, sizeof text, "%.2f%%", static_cast<double>(pilot.bestAccuracy) * 0.01);
    show(8);
}

// Leaves the request running and keeps ranking and statusLine, so a load after it can rebuild the
// same view. Members that are already empty are reset without effect, which lets the destructor
// call this after an earlier release.
void PilotStatsScreen::release() {
    // Elements first: they point at the pictures.
    avatarElement.reset();
    for (auto& m : medals) m.reset();
    for (auto& e : insigniaElements) e.reset();
    for (auto& v : values) v.reset();
    change.reset();
    name.reset();
    status.reset();
    for (auto& p : medalPictures) p.reset();
    insignia.reset();
    avatar.reset();
    Screen::release();
}

void PilotStatsScreen::handleInput() {
    Screen::keys();
    // Escape is the base's: it has closed the screen with its click.
    if (done) return;
    // The button is tested for null because keys may be handled while nothing is loaded. OK comes
    // before the avatar and returns, so one pass never both closes the screen and opens the
    // chooser.
    if (okButton() != nullptr && okButton()->wasClicked()) {
        app::playClickSound();
        done = true;
        return;
    }
    if (avatarElement && avatarElement->wasClicked()) {
        app::playClickSound();
        pickAvatar();
    }
}

void PilotStatsScreen::update() {
    Screen::update();
    pollRequest();
}

// Runs once per update and never waits for a running worker: it either notes that the request is
// still going or collects the finished result exactly once.
void PilotStatsScreen::pollRequest() {
    if (!request) return;
    if (request->isThreadRunning()) {
        setStatus(kRetrieving);
        return;
    }
    // Joined before anything is read, so that all the worker wrote is visible to this thread.
    request->joinThread();
    if (request->requestFailed()) {
        setStatus(request->requestStatusText());
    } else {
        std::string reply = request->requestResponseText();
        if (reply.size() > kMaxReplyBytes) reply.resize(kMaxReplyBytes);
        // A reply without a line feed leaves the old ranking in place, yet the status still says
        // complete: it reports the transfer, not the content.
        parseStatsReply(reply);
        setStatus(kRetrieved);
    }
    // Ends the polling. Otherwise the next update would join and parse the same request again.
    request.reset();
}

// The text is stored even without a label; makeElements picks it up from statusLine later.
void PilotStatsScreen::setStatus(std::string text) {
    statusLine = std::move(text);
    if (status) status->setText(statusLine.c_str());
}

void PilotStatsScreen::parseStatsReply(std::string_view reply) {
    std::optional<std::string> received = rankingFromReply(reply);
    if (!received) return;
    ranking = std::move(*received);
    // Before load there is no label yet, and showValues will use the stored ranking instead.
    if (values[0]) values[0]->setText(ranking.c_str());
}

void PilotStatsScreen::render() {
    Screen::render();
    render::Renderer* r = app::currentRenderer();
    if (r == nullptr) return;
    for (std::size_t rank = 0; rank < insigniaElements.size(); ++rank) {
        if (!insigniaElements[rank]) continue;
        const auto shown = static_cast<std::int32_t>(rank);
        // With a rank of 3, insignia 0 to 2 get the passed tint, 3 is white and 4 onwards get the
        // dark one.
        const std::uint32_t tint = shown < pilot.rank ? kInsigniaPassed : shown == pilot.rank ? kWhite : kInsigniaAhead;
        (void)insigniaElements[rank]->draw(r, tint);
    }
    if (change) (void)change->draw(r, kWhite);
    if (name) (void)name->draw(r, kWhite);
    if (avatarElement) {
        (void)avatarElement->draw(r, kWhite);
        if (avatarElement->isMouseOver()) {
            // The common button face over the picture shows the hover.
            avatarElement->setTexture(buttonTexture());
            app::drawButton(*avatarElement);
            // Puts the avatar back; otherwise the next frame's first draw would show the button
            // face in place of the picture.
            avatarElement->setTexture(avatar.get());
        }
    }
    for (std::size_t k = 0; k < medals.size(); ++k) {
        if (medals[k]) (void)medals[k]->draw(r, pilot.medals[k] != 0 ? kWhite : kMedalDark);
    }
    for (auto& v : values) {
        if (v) (void)v->draw(r, kWhite);
    }
    // The request's messages are visible only with the debug overlay on; without it a failed
    // request just leaves the ranking as it was.
    if (status && app::loopFlags().debugOverlay) (void)status->draw(r, kStatusColour);
}

}  // namespace screens
