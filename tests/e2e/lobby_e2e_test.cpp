// The lobby of two real programs, each under a private X server of its own, against one
// stand-in of the service: A opens the lobby with the service's chat and list, posts a line
// and creates a game for three; B finds the game in its first row and the line in its chat,
// selects the row and joins; both wait in the waiting room, and Escape leads each back to
// its lobby. A hosts again and B joins again; after the room's wait both fly the match, the
// two of them and a computer pilot, until B and then A leave it with Escape and Q, each back
// in its lobby.

// Before X11's headers, whose macros (None) would break the service client's names.
#include "tests/service/service_fixture.h"

#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/settings.h"
#include "app/settings_storage.h"
#include "net/service_requests.h"
#include "platform/d3dx/image.h"
#include "platform/registry/store.h"
#include "tests/e2e/program_tree.h"
#include "tests/e2e/screen_areas.h"
#include "tests/e2e/x_session.h"
#include "tests/support/temp_folder.h"

namespace {

using e2e::Area;
using e2e::kH;
using e2e::kLogin;
using e2e::kPassword;
using e2e::kUserName;
using e2e::kW;

using e2e::Grab;
using e2e::kExitMs;
using e2e::kStartMs;
using e2e::readText;
using e2e::saveScreenshot;

constexpr Area kMenuTitle{0.35f, 0.09f, 0.3f, 0.08f};
constexpr Area kLobbyButton{0.222f, 0.339f, 0.057f, 0.07f};
// The lobby's widgets.
constexpr Area kChatField{0.032f, 0.626f, 0.35f, 0.028f};
constexpr Area kSend{0.392f, 0.626f, 0.082f, 0.028f};
constexpr Area kGameNameField{0.032f, 0.727f, 0.202f, 0.026f};
constexpr Area kPlayersDown{0.699f, 0.723f, 0.02f, 0.03f};
constexpr Area kCreate{0.827f, 0.723f, 0.137f, 0.03f};
constexpr Area kJoin{0.66f, 0.62f, 0.168f, 0.03f};
constexpr Area kPageUp{0.953f, 0.278f, 0.023f, 0.03f};
constexpr Area kChatLines{0.05f, 0.278f, 0.3f, 0.3f};
// The last message's two labels, where a new line shows.
constexpr Area kLastMessage{0.05f, 0.528f, 0.3f, 0.05f};
constexpr Area kRowName{0.57f, 0.278f, 0.12f, 0.026f};
constexpr Area kRowLandscape{0.69f, 0.278f, 0.18f, 0.026f};
constexpr Area kRowPlayers{0.87f, 0.278f, 0.04f, 0.026f};
// Parts of the lobby's and the room's pictures that no widget covers.
constexpr Area kTop{0.05f, 0.03f, 0.9f, 0.15f};
constexpr Area kBottom{0.05f, 0.86f, 0.9f, 0.1f};
// The match's head-up display: the score table's name of a slot, the whole table with its
// marks, avatars and scores, and the first chat line.
constexpr Area scoreName(int slot) { return {0.78f, 0.05f + 0.035f * static_cast<float>(slot), 0.1f, 0.03f}; }
constexpr Area kScoreTable{0.72f, 0.04f, 0.28f, 0.22f};
constexpr Area kFirstChatLine{0.02f, 0.05f, 0.25f, 0.02f};
// A name tag's label over an aircraft.
constexpr float kTagWidth = 0.1f;
constexpr float kTagHeight = 0.025f;
// The slots' colours, in which the score table and the name tags write each player's name.
constexpr std::array<std::uint32_t, 4> kSlotColours{0xFF0000u, 0x00FF00u, 0x0000FFu, 0xFFFF00u};
// The host waits 40 s for its players; a slow start of the match on a software rasteriser
// adds to that.
constexpr int kMatchStartMs = 150000;

struct Pilot {
    const char* userName;
    const char* password;
};
constexpr Pilot kPilotA{"alpha1", "alphapass"};
constexpr Pilot kPilotB{"bravo2", "bravopass"};

struct Colour {
    double r = 0;
    double g = 0;
    double b = 0;
};

struct Box {
    int x0, y0, x1, y1;
};
Box boxOf(const Area& a, int width, int height) {
    const int x0 = static_cast<int>(a.x * static_cast<float>(width));
    const int y0 = static_cast<int>(a.y * static_cast<float>(height));
    return {x0, y0, std::max(x0 + 1, static_cast<int>((a.x + a.width) * static_cast<float>(width))),
            std::max(y0 + 1, static_cast<int>((a.y + a.height) * static_cast<float>(height)))};
}

std::uint32_t at(const std::vector<std::uint32_t>& pixels, int width, int x, int y) {
    return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)];
}
int red(std::uint32_t p) { return static_cast<int>((p >> 16) & 0xFF); }
int green(std::uint32_t p) { return static_cast<int>((p >> 8) & 0xFF); }
int blue(std::uint32_t p) { return static_cast<int>(p & 0xFF); }

Colour meanOf(const std::vector<std::uint32_t>& pixels, int width, int height, const Area& a) {
    const Box b = boxOf(a, width, height);
    Colour sum;
    int n = 0;
    for (int y = b.y0; y < b.y1; ++y) {
        for (int x = b.x0; x < b.x1; ++x) {
            const std::uint32_t p = at(pixels, width, x, y);
            sum.r += red(p);
            sum.g += green(p);
            sum.b += blue(p);
            ++n;
        }
    }
    return n == 0 ? Colour{} : Colour{sum.r / n, sum.g / n, sum.b / n};
}

d3dx::ArgbImage picture(const std::string& name) {
    const std::string bytes = readText((e2e::dataFolder() / "pics" / name).string());
    d3dx::ArgbImage image;
    EXPECT_EQ(d3dx::decodeImage(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), image),
              S_OK)
        << name;
    return image;
}

// The areas stand over the grab as the picture paints them.
bool shows(const Grab& g, const d3dx::ArgbImage& backdrop, std::initializer_list<Area> areas) {
    return std::all_of(areas.begin(), areas.end(), [&](const Area& a) {
        const Colour s = meanOf(g.pixels, g.width, g.height, a);
        const Colour p = meanOf(backdrop.pixels, backdrop.width, backdrop.height, a);
        return std::abs(s.r - p.r) < 12 && std::abs(s.g - p.g) < 12 && std::abs(s.b - p.b) < 12;
    });
}

// Pixels of the area that text of the kind `ink` covers where the picture, stretched over
// the window, is not of that kind.
template <class Ink>
int inkIn(const Grab& g, const d3dx::ArgbImage& backdrop, const Area& a, Ink ink) {
    const Box b = boxOf(a, g.width, g.height);
    int n = 0;
    for (int y = b.y0; y < b.y1; ++y) {
        for (int x = b.x0; x < b.x1; ++x) {
            const std::uint32_t under =
                at(backdrop.pixels, backdrop.width, x * backdrop.width / g.width, y * backdrop.height / g.height);
            if (ink(at(g.pixels, g.width, x, y)) && !ink(under)) ++n;
        }
    }
    return n;
}
bool white(std::uint32_t p) { return red(p) > 200 && green(p) > 200 && blue(p) > 200; }
bool pureGreen(std::uint32_t p) { return green(p) > 170 && red(p) < 90 && blue(p) < 90; }
// A word of a few letters in the font's size covers well more than this.
constexpr int kTextPixels = 12;

// Text drawn in the colour: its glyphs' cores come out in it. Near enough to keep the rank
// tags' gold (FFDD00) apart from the fourth slot's yellow.
auto inkOf(std::uint32_t colour) {
    return [colour](std::uint32_t p) {
        return std::abs(red(p) - red(colour)) < 24 && std::abs(green(p) - green(colour)) < 24 &&
               std::abs(blue(p) - blue(colour)) < 24;
    };
}

template <class Ink>
int countIn(const Grab& g, const Area& a, Ink ink) {
    const Box b = boxOf(a, g.width, g.height);
    int n = 0;
    for (int y = b.y0; y < b.y1; ++y) {
        for (int x = b.x0; x < b.x1; ++x) n += ink(at(g.pixels, g.width, x, y)) ? 1 : 0;
    }
    return n;
}

// The pixels of the ink outside the area and the box around them.
struct Spot {
    int pixels = 0;
    Box box{0, 0, 0, 0};
};
template <class Ink>
Spot spotOutside(const Grab& g, const Area& outside, Ink ink) {
    const Box skip = boxOf(outside, g.width, g.height);
    Spot s;
    s.box = {g.width, g.height, -1, -1};
    for (int y = 0; y < g.height; ++y) {
        for (int x = 0; x < g.width; ++x) {
            if (x >= skip.x0 && x < skip.x1 && y >= skip.y0 && y < skip.y1) continue;
            if (!ink(at(g.pixels, g.width, x, y))) continue;
            ++s.pixels;
            s.box = {std::min(s.box.x0, x), std::min(s.box.y0, y), std::max(s.box.x1, x + 1),
                     std::max(s.box.y1, y + 1)};
        }
    }
    return s;
}

// The score table lists the three players, each in the colour of its slot, and no fourth.
bool showsThreeScoreRows(const Grab& g) {
    for (int slot = 0; slot < 3; ++slot) {
        if (countIn(g, scoreName(slot), inkOf(kSlotColours[static_cast<std::size_t>(slot)])) <= kTextPixels) {
            return false;
        }
    }
    return countIn(g, scoreName(3), inkOf(kSlotColours[3])) == 0;
}

// A name in the slot's colour away from the score table, no larger than the label of a name
// tag: the tag over that slot's aircraft.
bool showsNameTag(const Grab& g, int slot) {
    const Spot s = spotOutside(g, kScoreTable, inkOf(kSlotColours[static_cast<std::size_t>(slot)]));
    return s.pixels > kTextPixels && s.box.x1 - s.box.x0 <= static_cast<int>(kTagWidth * static_cast<float>(g.width)) &&
           s.box.y1 - s.box.y0 <= static_cast<int>(kTagHeight * static_cast<float>(g.height));
}

int differingPixels(const Grab& a, const Grab& b, const Area& area) {
    const Box box = boxOf(area, a.width, a.height);
    int n = 0;
    for (int y = box.y0; y < box.y1; ++y) {
        for (int x = box.x0; x < box.x1; ++x) {
            if (at(a.pixels, a.width, x, y) != at(b.pixels, b.width, x, y)) ++n;
        }
    }
    return n;
}

// One machine: its X server, its program folder and the running program.
struct Machine {
    Machine(const char* name, const Pilot& pilot) : name(name), pilot(pilot), x(1024, 768) {}

    void start(std::uint16_t servicePort) {
        ASSERT_TRUE(x.ok()) << "Xvfb did not start";
        app::Settings s;
        s.firstUse = false;  // no first-use question about a joystick: a real box would wait
        s.serviceHost = "127.0.0.1:" + std::to_string(servicePort);
        ASSERT_TRUE(app::saveSettings(s, *registry::FileStore::open(tree.settingsFolder())));
        program = std::make_unique<e2e::Child>(tree.program(), tree.folder(), tree.environment(x.name()), tree.log());
        ASSERT_TRUE(program->started());
        const std::optional<Window> found = x.findWindow(e2e::windowTitle(), kStartMs);
        ASSERT_TRUE(found) << readText(tree.log());
        window = *found;
        const std::optional<Grab> shown = e2e::waitForDrawnScreen(x, window, kW, kH);
        ASSERT_TRUE(shown && shown->width == kW) << readText(tree.log());
    }

    // Clicks the area, then leaves the pointer where no widget is, so none is drawn hovered.
    void click(const Area& a) {
        x.click(window, static_cast<int>((a.x + a.width / 2) * kW), static_cast<int>((a.y + a.height / 2) * kH));
        x.movePointer(window, kW / 2, kH - 4);
    }
    void typeInto(const Area& field, const std::string& text) {
        x.click(window, static_cast<int>((field.x + field.width / 2) * kW),
                static_cast<int>((field.y + field.height / 2) * kH));
        x.type(window, text);
    }
    [[nodiscard]] std::optional<Grab> grab() {
        std::optional<Grab> g = x.grab(window);
        return g && g->width == kW && g->height == kH ? g : std::nullopt;
    }
    template <class Shows>
    std::optional<Grab> waitUntil(Shows showsIt, int timeoutMs = kStartMs) {
        std::optional<Grab> last;
        const bool seen = e2e::waitFor(
            [&] {
                last = grab();
                return last && showsIt(*last);
            },
            timeoutMs);
        // What it showed instead, for the person reading the failure.
        if (!seen && last) saveScreenshot(*last, std::string("e2e_lobby_") + name + "_unexpected.png");
        return seen ? last : std::nullopt;
    }

    std::string name;
    Pilot pilot;
    e2e::XSession x;
    e2e::ProgramTree tree;
    std::unique_ptr<e2e::Child> program;
    Window window = 0;
};

class LobbyEndToEnd : public ::testing::Test {
protected:
    LobbyEndToEnd()
        : a("a", kPilotA), b("b", kPilotB), menu(picture("mainscreen.jpg")), lobby(picture("lobbyscreen.jpg")),
          room(picture("blankscreen.jpg")) {}

    void SetUp() override {
        const std::string seed = std::string("pilot ") + kPilotA.userName + " " + kPilotA.password + "\npilot " +
                                 kPilotB.userName + " " + kPilotB.password +
                                 "\nchat carol> anyone up for a duel?\nchat dave> later tonight\n";
        service = std::make_unique<servicetest::ServiceProcess>(
            work.path(), std::vector<std::string>{"--seed", work.write("seed.txt", seed).string()});
        ASSERT_TRUE(service->start()) << readText(service->logPath().string());
    }

    // Logged in, from the main menu into the lobby, whose first replies have arrived.
    std::optional<Grab> openLobby(Machine& m) {
        m.start(service->port());
        if (HasFatalFailure()) return std::nullopt;
        m.typeInto(kUserName, m.pilot.userName);
        m.typeInto(kPassword, m.pilot.password);
        m.click(kLogin);
        if (!m.waitUntil([&](const Grab& g) { return shows(g, menu, {kMenuTitle}); })) return std::nullopt;
        m.click(kLobbyButton);
        return m.waitUntil([&](const Grab& g) {
            return shows(g, lobby, {kTop, kBottom}) && inkIn(g, lobby, kChatLines, white) > kTextPixels;
        });
    }

    bool inRoom(Machine& m, int timeoutMs = 60000) {
        return m.waitUntil([&](const Grab& g) { return shows(g, room, {kTop, kBottom}); }, timeoutMs).has_value();
    }

    std::string logs(const Machine& m) const {
        return readText(m.tree.log()) + readText(m.tree.logFile()) + readText(service->logPath().string());
    }
    [[nodiscard]] std::string listedGames() const {
        return servicetest::fetch(service->port(), net::gameListUrl(kPilotB.userName, kPilotB.password, 1, 12)).body;
    }

    testsupport::TempFolder work;
    std::unique_ptr<servicetest::ServiceProcess> service;
    Machine a;
    Machine b;
    d3dx::ArgbImage menu;
    d3dx::ArgbImage lobby;
    d3dx::ArgbImage room;
};

TEST_F(LobbyEndToEnd, OnePostsAndHostsTheOtherJoinsAndBothFlyTheMatchAndLeaveItForTheirLobbies) {
    const std::optional<Grab> aLobby = openLobby(a);
    ASSERT_TRUE(aLobby) << logs(a);
    saveScreenshot(*aLobby, "e2e_lobby_a_opened.png");
    EXPECT_GT(inkIn(*aLobby, lobby, kLastMessage, white), kTextPixels) << "the seeded chat shows at the bottom";
    EXPECT_EQ(inkIn(*aLobby, lobby, kRowName, white), 0) << "no game is open yet";

    const std::optional<Grab> bBefore = openLobby(b);
    ASSERT_TRUE(bBefore) << logs(b);
    saveScreenshot(*bBefore, "e2e_lobby_b_opened.png");

    // A posts a line; later it creates "duel" for three and waits in its room as the host.
    a.typeInto(kChatField, "hello");
    a.click(kSend);
    ASSERT_TRUE(e2e::waitFor(
        [&] {
            return servicetest::fetch(service->port(), net::fetchChatUrl()).body.find("alpha1> hello") !=
                   std::string::npos;
        },
        30000))
        << logs(a);
    // B's chat is fetched every 30 s: A's line arrives with the next fetch. B waits for it
    // before A creates the game, so that A's room, which starts after 40 s, still waits
    // when B joins.
    const std::optional<Grab> bChat =
        b.waitUntil([&](const Grab& g) { return differingPixels(g, *bBefore, kLastMessage) > kTextPixels; }, 45000);
    ASSERT_TRUE(bChat) << logs(b);
    saveScreenshot(*bChat, "e2e_lobby_b_chat.png");

    a.typeInto(kGameNameField, "duel");
    for (int i = 0; i < 3; ++i) a.click(kPlayersDown);
    a.click(kCreate);
    ASSERT_TRUE(inRoom(a)) << logs(a);
    const std::string listed = listedGames();
    EXPECT_EQ(listed.rfind("1\nduel=", 0), 0u) << listed;
    EXPECT_NE(listed.find("=3\n"), std::string::npos) << listed;
    if (const std::optional<Grab> g = a.grab()) saveScreenshot(*g, "e2e_lobby_a_room.png");

    // B pages to the first page, which fetches the list soon after; the game is in row 0.
    b.click(kPageUp);
    const std::optional<Grab> bListed = b.waitUntil(
        [&](const Grab& g) {
            return inkIn(g, lobby, kRowName, white) > kTextPixels && inkIn(g, lobby, kRowLandscape, white) > kTextPixels &&
                   inkIn(g, lobby, kRowPlayers, white) > kTextPixels / 3;
        },
        30000);
    ASSERT_TRUE(bListed) << logs(b);
    saveScreenshot(*bListed, "e2e_lobby_b_listed.png");
    // The selected row's text turns green; Join opens B's room as a client of A's game.
    b.click(kRowName);
    const std::optional<Grab> bSelected =
        b.waitUntil([&](const Grab& g) { return inkIn(g, lobby, kRowName, pureGreen) > kTextPixels; }, 20000);
    ASSERT_TRUE(bSelected) << logs(b);
    saveScreenshot(*bSelected, "e2e_lobby_b_selected.png");
    b.click(kJoin);
    ASSERT_TRUE(inRoom(b)) << logs(b);
    if (const std::optional<Grab> g = b.grab()) saveScreenshot(*g, "e2e_lobby_b_room.png");
    ASSERT_TRUE(inRoom(a, 1000)) << "A still waits for its third player";

    // Escape leaves each room for its lobby, which fetches the chat and the list again: B's
    // shows the game A still hosts, still selected.
    b.x.pressKey(XK_Escape);
    const std::optional<Grab> bBack = b.waitUntil(
        [&](const Grab& g) {
            return shows(g, lobby, {kTop, kBottom}) && inkIn(g, lobby, kRowName, pureGreen) > kTextPixels;
        },
        60000);
    ASSERT_TRUE(bBack) << logs(b);
    saveScreenshot(*bBack, "e2e_lobby_b_back.png");
    a.x.pressKey(XK_Escape);
    const std::optional<Grab> aBack =
        a.waitUntil([&](const Grab& g) { return shows(g, lobby, {kTop, kBottom}); }, 60000);
    ASSERT_TRUE(aBack) << logs(a);
    saveScreenshot(*aBack, "e2e_lobby_a_back.png");

    // A hosts "duel" again. The service still lists the game A left, so the registration is
    // refused, and the room opens as host all the same; once it listens, B joins the row it
    // still has selected, the same host.
    a.typeInto(kGameNameField, "duel");
    a.click(kCreate);
    ASSERT_TRUE(inRoom(a)) << logs(a);
    b.click(kJoin);
    ASSERT_TRUE(inRoom(b)) << logs(b);

    // After the host's wait both fly the match on the listed landscape: three places, the two
    // people, and a computer pilot in the third; the game leaves the list.
    const auto started = [](const Machine& m, int ownSlot) {
        return readText(m.tree.logFile()).find("the match on Greenvale starts: 3 players, 2 people, own slot " +
                                               std::to_string(ownSlot)) != std::string::npos;
    };
    ASSERT_TRUE(e2e::waitFor([&] { return started(a, 0) && started(b, 1); }, kMatchStartMs)) << logs(a) << logs(b);
    EXPECT_EQ(listedGames().find("duel="), std::string::npos) << listedGames();
    // Each shows the three players in its score table and the other person's name tag over
    // that aircraft: B's in B's colour on A's screen, A's in A's colour on B's.
    const std::optional<Grab> aMatch = a.waitUntil(
        [&](const Grab& g) { return !shows(g, room, {kTop, kBottom}) && showsThreeScoreRows(g) && showsNameTag(g, 1); },
        90000);
    ASSERT_TRUE(aMatch) << logs(a);
    saveScreenshot(*aMatch, "e2e_lobby_a_match.png");
    const std::optional<Grab> bMatch = b.waitUntil(
        [&](const Grab& g) { return !shows(g, room, {kTop, kBottom}) && showsThreeScoreRows(g) && showsNameTag(g, 0); },
        90000);
    ASSERT_TRUE(bMatch) << logs(b);
    saveScreenshot(*bMatch, "e2e_lobby_b_match.png");

    // B leaves with Escape and Q: the match and its room end, and B is back in its lobby,
    // whose chat is fetched again. A flies on and is told that B left, in B's colour.
    b.x.pressKey(XK_Escape);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    b.x.pressKey(XK_q);
    const std::optional<Grab> bLobby = b.waitUntil(
        [&](const Grab& g) { return shows(g, lobby, {kTop, kBottom}) && inkIn(g, lobby, kChatLines, white) > kTextPixels; },
        60000);
    ASSERT_TRUE(bLobby) << logs(b);
    saveScreenshot(*bLobby, "e2e_lobby_b_left_match.png");
    const std::optional<Grab> aAlone =
        a.waitUntil([&](const Grab& g) { return countIn(g, kFirstChatLine, inkOf(kSlotColours[1])) > kTextPixels; },
                    30000);
    ASSERT_TRUE(aAlone) << logs(a);
    saveScreenshot(*aAlone, "e2e_lobby_a_after_b_left.png");

    // A running match keeps the window's close box locked: A leaves the same way, and the
    // host, too, is back in its lobby.
    a.x.pressKey(XK_Escape);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    a.x.pressKey(XK_q);
    const std::optional<Grab> aLeft = a.waitUntil(
        [&](const Grab& g) { return shows(g, lobby, {kTop, kBottom}) && inkIn(g, lobby, kChatLines, white) > kTextPixels; },
        60000);
    ASSERT_TRUE(aLeft) << logs(a);
    saveScreenshot(*aLeft, "e2e_lobby_a_left_match.png");
    // B stayed in its lobby meanwhile: the Escape that opened its way out did not leave it too.
    const std::optional<Grab> bStill = b.grab();
    ASSERT_TRUE(bStill);
    EXPECT_TRUE(shows(*bStill, lobby, {kTop, kBottom}));

    for (Machine* m : {&a, &b}) {
        EXPECT_EQ(readText(m->tree.logFile()).find("] error:"), std::string::npos) << logs(*m);
        m->x.requestClose(m->window);
        EXPECT_EQ(m->program->waitExit(kExitMs), std::optional<int>(0)) << readText(m->tree.log());
    }
}

}  // namespace
