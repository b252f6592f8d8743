// The main menu's instant match of real programs, each under a private X server of its own,
// against one stand-in of the service:
// - two programs log in and both start an instant match; the stand-in pairs them, the
//   first hosts and the second joins; the intros show the pilots' avatars with their rank
//   and name tags, the flight score tables that agree and hold both exchanged avatars; the
//   client leaves with Escape and Q, and the host's chat says so while that aircraft goes
//   to a computer pilot;
// - one program plays an instant match to its end: the placing, the upload's completion,
//   Escape back to the main menu, and the stand-in holding the new statistics.
// Each check reads the area of the frame where the head-up display draws what it must show.

// Before X11's headers, whose macros (None) would break the service client's names.
#include "tests/service/service_fixture.h"

#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "net/service_requests.h"
#include "tests/e2e/instant_match_rig.h"

namespace {

using e2e::Area;
using e2e::Grab;
using e2e::kH;
using e2e::kW;
using e2e::readText;
using e2e::saveScreenshot;
using e2e::instant::Box;
using e2e::instant::countIn;
using e2e::instant::Machine;
using e2e::instant::Pilot;
using e2e::instant::within;

constexpr Pilot kPilotA{"alpha1", "alphapass"};
constexpr Pilot kPilotB{"bravo2", "bravopass"};
// Each pilot's avatar is one colour that nothing else of a match shows.
constexpr std::uint32_t kAvatarA = 0xFFFF00FFu;
constexpr std::uint32_t kAvatarB = 0xFF8040C0u;
// The slots' colours: the host's and the first client's.
constexpr std::uint32_t kSlot0Colour = 0xFFFF0000u;
constexpr std::uint32_t kSlot1Colour = 0xFF00FF00u;
constexpr std::uint32_t kRankYellow = 0xFFFFDD00u;

// The pilots' records: games, wins and points that the end of a match changes.
constexpr const char* kSeed =
    "pilot alpha1 alphapass games=5 wins=1 points=100 medals=0000000000000000000011111111\n"
    "pilot bravo2 bravopass games=3 wins=0 points=50 medals=0000000000000000000011111111\n";

// A room waits 40 s before its match; the sanitised build on a software rasteriser loads a
// match slowly on a loaded machine.
constexpr int kMatchStartMs = 150000;
// The intro takes 12 s of match clock, which runs at real time down to 10 frames a second.
constexpr int kIntroMs = 40000;
// A word of a few letters in the font's size covers well more than this.
constexpr int kTextPixels = 12;

// The head-up display's areas, as fractions of the window.
// The score table's rows: name and score labels of slot i at y = 0.05 + 0.035 i.
Area scoreNameOf(int slot) { return {0.78f, 0.05f + 0.035f * static_cast<float>(slot), 0.1f, 0.03f}; }
Area scoreValueOf(int slot) { return {0.93f, 0.05f + 0.035f * static_cast<float>(slot), 0.05f, 0.03f}; }
// The first chat line.
constexpr Area kFirstChatLine{0.02f, 0.05f, 0.25f, 0.02f};
// The game-over labels: heading, placing, gain and the upload's status (two lines once
// complete).
constexpr Area kPlacingHeading{0.3f, 0.12f, 0.4f, 0.08f};
constexpr Area kPlacing{0.3f, 0.28f, 0.4f, 0.08f};
constexpr Area kUploadFirstLine{0.1f, 0.8f, 0.8f, 0.035f};
constexpr Area kUploadSecondLine{0.1f, 0.835f, 0.8f, 0.05f};

bool white(std::uint32_t p) { return within(p, 0xFFFFFFFFu, 40); }
bool red(std::uint32_t p) { return within(p, 0xFFFF0000u, 60); }

// The 3-D view above the dashboard, without the score table and the chat lines: where a
// slot's colour shows only in that slot's name tag (the slot colours of the clock, the
// warning line and the notices are white and red, not the first client's green).
bool inTagView(int x, int y) {
    const double fx = static_cast<double>(x) / kW;
    const double fy = static_cast<double>(y) / kH;
    const bool table = fx >= 0.74 && fy < 0.27;
    const bool chat = fx < 0.3 && fy >= 0.04 && fy < 0.2;
    return fy < 0.73 && !table && !chat;
}
// The mean place of the colour's pixels there, when there are enough for a word.
std::optional<std::pair<double, double>> tagPlace(const Grab& g, std::uint32_t colour) {
    double sx = 0;
    double sy = 0;
    int n = 0;
    for (int y = 0; y < g.height; ++y) {
        for (int x = 0; x < g.width; ++x) {
            if (!inTagView(x, y) || !within(e2e::instant::pixelAt(g, x, y), colour, 60)) continue;
            sx += x;
            sy += y;
            ++n;
        }
    }
    if (n <= kTextPixels) return std::nullopt;
    return std::pair{sx / n, sy / n};
}

// Where a one-coloured avatar is drawn over its aircraft in the intro, outside the score
// table: the box of its pixels, and how many there are.
struct Found {
    Box box;
    int pixels = 0;
};
Found findAvatar(const Grab& g, std::uint32_t colour) {
    Found f{{g.width, g.height, 0, 0}, 0};
    const Box table = e2e::instant::boxOf({0.74f, 0.0f, 0.26f, 0.27f}, g.width, g.height);
    for (int y = 0; y < g.height; ++y) {
        for (int x = 0; x < g.width; ++x) {
            if (x >= table.x0 && y < table.y1) continue;
            if (!within(e2e::instant::pixelAt(g, x, y), colour, 24)) continue;
            ++f.pixels;
            f.box = {std::min(f.box.x0, x), std::min(f.box.y0, y), std::max(f.box.x1, x + 1), std::max(f.box.y1, y + 1)};
        }
    }
    return f;
}

// The intro avatar is 0.06 x 0.08 of the window with its top 0.16 above the aircraft, the
// rank tag 0.1 wide with its top 0.06 above it: the tag stands 0.1 below the avatar's top
// and 0.02 wider on each side. An avatar still arriving line by line shows its top rows.
struct AvatarSeen {
    Found avatar;
    int rankPixels = 0;
};
AvatarSeen seeAvatar(const Grab& g, std::uint32_t colour) {
    AvatarSeen s{findAvatar(g, colour), 0};
    const Area rank{static_cast<float>(s.avatar.box.x0) / kW - 0.025f,
                    static_cast<float>(s.avatar.box.y0) / kH + 0.095f, 0.11f, 0.035f};
    if (s.avatar.pixels > 0) {
        s.rankPixels = countIn(g, rank, [](std::uint32_t p) { return within(p, kRankYellow, 50); });
    }
    return s;
}
// The name tag stands between the avatar (its bottom 0.08 below its top) and the rank tag.
int nameTagUnderAvatar(const Grab& g, std::uint32_t avatarColour, std::uint32_t slotColour) {
    const Found f = findAvatar(g, avatarColour);
    if (f.pixels == 0) return 0;
    const Area tag{static_cast<float>(f.box.x0) / kW - 0.025f, static_cast<float>(f.box.y0) / kH + 0.075f, 0.11f,
                   0.025f};
    return countIn(g, tag, [&](std::uint32_t p) { return within(p, slotColour, 60); });
}
bool showsAvatarWithRank(const Grab& g, std::uint32_t colour, double leastShare) {
    const AvatarSeen s = seeAvatar(g, colour);
    const int full = static_cast<int>(0.06 * kW) * static_cast<int>(0.08 * kH);
    const int width = s.avatar.box.x1 - s.avatar.box.x0;
    return s.avatar.pixels >= static_cast<int>(leastShare * full) && width >= static_cast<int>(0.05 * kW) &&
           width <= static_cast<int>(0.07 * kW) && s.rankPixels > kTextPixels;
}

// A label drawn the same on two screens over different worlds: every pixel that is
// plainly the label's colour on one is at least near it on the other (where the glyph's
// edges blend with what lies behind).
struct LabelComparison {
    int plain = 0;       // plainly coloured pixels on both screens together
    int unmatched = 0;   // of those, the ones the other screen does not come near
};
LabelComparison compareLabel(const Grab& a, const Grab& b, const Area& label, std::uint32_t colour) {
    const Box box = e2e::instant::boxOf(label, a.width, a.height);
    LabelComparison c;
    for (int y = box.y0; y < box.y1; ++y) {
        for (int x = box.x0; x < box.x1; ++x) {
            const std::uint32_t pa = e2e::instant::pixelAt(a, x, y);
            const std::uint32_t pb = e2e::instant::pixelAt(b, x, y);
            for (const auto& [one, other] : {std::pair{pa, pb}, std::pair{pb, pa}}) {
                if (!within(one, colour, 32)) continue;
                ++c.plain;
                if (!within(other, colour, 150)) ++c.unmatched;
            }
        }
    }
    return c;
}

// The colours of the six slots, slot 0 first.
constexpr std::uint32_t kSlotColours[6] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu,
                                           0xFFFFFF00u, 0xFFFF7700u, 0xFF00FFFFu};

class InstantMatchEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        service = std::make_unique<servicetest::ServiceProcess>(
            work.path(), std::vector<std::string>{"--seed", work.write("seed.txt", kSeed).string()});
        ASSERT_TRUE(service->start()) << readText(service->logPath().string());
    }

    // From the main menu through the aircraft choice, whose preview turns, into the room.
    void openInstantMatch(Machine& m) {
        m.click(e2e::instant::kInstantMatchButton);
        ASSERT_TRUE(m.waitUntil([&](const Grab& g) { return m.showsChoice(g); }, 60000)) << logs(m);
        // The rating bars settle within 1.43 s of the aircraft's info; then only the
        // turntable moves.
        std::this_thread::sleep_for(std::chrono::milliseconds(1600));
        const std::optional<Grab> first = m.grab();
        std::this_thread::sleep_for(std::chrono::milliseconds(1000));
        const std::optional<Grab> later = m.grab();
        ASSERT_TRUE(first && later);
        saveScreenshot(*first, "e2e_instant_" + m.name + "_choice.png");
        const Box preview = e2e::instant::boxOf(e2e::instant::kPreview, kW, kH);
        int turned = 0;
        for (int y = preview.y0; y < preview.y1; ++y) {
            for (int x = preview.x0; x < preview.x1; ++x) {
                turned += e2e::instant::pixelAt(*first, x, y) != e2e::instant::pixelAt(*later, x, y) ? 1 : 0;
            }
        }
        EXPECT_GT(turned, 200) << m.name << ": the preview turns";
        m.x.pressKey(XK_Return);
        ASSERT_TRUE(m.waitUntil([&](const Grab& g) { return m.showsRoom(g); }, 60000)) << logs(m);
    }

    [[nodiscard]] std::string logs(const Machine& m) const {
        return m.logs() + "service:\n" + readText(service->logPath().string());
    }
    // The pilot's counters as the stand-in holds them: games, wins, last places, two
    // streaks, shots, kills, points, best accuracy and the medals.
    [[nodiscard]] std::vector<std::string> counters(const char* userName) const {
        const servicetest::Answer a = servicetest::fetch(service->port(), net::playerInfoUrl(userName));
        return servicetest::lines(a.body);
    }

    testsupport::TempFolder work;
    std::unique_ptr<servicetest::ServiceProcess> service;
};

TEST_F(InstantMatchEndToEnd, TwoProgramsArePairedAndTheLeaversAircraftFliesOnUnderAComputerPilot) {
    Machine a("a", kPilotA);
    Machine b("b", kPilotB);
    // The ground view, zoomed out to its widest: the camera stands behind the start, and
    // the starts lie in a row ahead of it.
    for (Machine* m : {&a, &b}) {
        m->cameraView = 0;
        m->fieldOfView = 20;
    }
    ASSERT_TRUE(a.start(service->port(), kAvatarA)) << a.failure << logs(a);
    ASSERT_TRUE(b.start(service->port(), kAvatarB)) << b.failure << logs(b);
    ASSERT_TRUE(a.logIn()) << logs(a);
    ASSERT_TRUE(b.logIn()) << logs(b);

    // A asks first and hosts; B asks within A's 40 s and joins it.
    openInstantMatch(a);
    if (HasFatalFailure()) return;
    openInstantMatch(b);
    if (HasFatalFailure()) return;
    // The intro: over each human's aircraft its pilot's avatar, above the rank tag. The
    // camera holds high over the field for 3 s of match clock, where all aircraft are in
    // view, then comes down in front of the own aircraft looking back at it; the other's
    // avatar arrives two lines a frame, so at least its top rows show. A client takes the
    // host's clock, so the one that loads later joins the flight further on: both avatars
    // may show in one frame or in two. Each screen is watched from its first match frame
    // on, both together.
    struct Watch {
        Machine* m;
        std::uint32_t own;
        std::uint32_t other;
        std::optional<std::chrono::steady_clock::time_point> firstFrame;
        std::optional<Grab> ownShown;
        std::optional<Grab> otherShown;
        [[nodiscard]] bool done() const { return ownShown && otherShown; }
    };
    std::vector<Watch> intros{{&a, kAvatarA, kAvatarB, {}, {}, {}}, {&b, kAvatarB, kAvatarA, {}, {}, {}}};
    (void)e2e::waitFor(
        [&] {
            bool all = true;
            for (Watch& w : intros) {
                if (!w.firstFrame && w.m->logHas(e2e::instant::kFirstFrameLine)) {
                    w.firstFrame = std::chrono::steady_clock::now();
                    // The throttle held closed (J), so that the aircraft waits at its start
                    // when the intro ends rather than taxiing off at the channel's centre.
                    w.m->x.focus(w.m->window);
                    w.m->x.holdKey(XK_j, true);
                }
                const bool over = w.firstFrame && std::chrono::steady_clock::now() - *w.firstFrame >
                                                      std::chrono::milliseconds(kIntroMs);
                if (w.firstFrame && !w.done() && !over) {
                    const std::optional<Grab> g = w.m->grab();
                    if (g && showsAvatarWithRank(*g, w.own, 0.5) && !w.ownShown) w.ownShown = g;
                    if (g && showsAvatarWithRank(*g, w.other, 0.1) && !w.otherShown) w.otherShown = g;
                }
                all = all && (w.done() || over);
            }
            return all;
        },
        kMatchStartMs + kIntroMs);
    for (const Watch& w : intros) {
        ASSERT_TRUE(w.firstFrame) << logs(*w.m);
        const std::string name = "e2e_instant_" + w.m->name;
        if (w.ownShown) saveScreenshot(*w.ownShown, name + "_intro.png");
        if (w.otherShown) saveScreenshot(*w.otherShown, name + "_intro_other.png");
        EXPECT_TRUE(w.ownShown) << "the own avatar with its rank tag in " << w.m->name << "'s intro";
    }
    // The intro that ran from its start showed the other's avatar and rank over the field,
    // the other's name tag between them in the other's slot colour; the other's own intro
    // may have begun past that (each also shows the exchanged avatar in its score table,
    // checked below).
    EXPECT_TRUE(intros[0].otherShown || intros[1].otherShown) << "the other's avatar with its rank tag in an intro";
    if (intros[0].otherShown) {
        EXPECT_GT(nameTagUnderAvatar(*intros[0].otherShown, kAvatarB, kSlot1Colour), kTextPixels) << "B's tag on A";
    }
    if (intros[1].otherShown) {
        EXPECT_GT(nameTagUnderAvatar(*intros[1].otherShown, kAvatarA, kSlot0Colour), kTextPixels) << "A's tag on B";
    }
    EXPECT_TRUE(a.logHas("6 players, 2 people, own slot 0")) << logs(a);
    EXPECT_TRUE(b.logHas("6 players, 2 people, own slot 1")) << logs(b);
    const auto firstFrame = *intros[0].firstFrame;

    // 20 s into the match both score tables show the same names and scores in the slots'
    // colours. Each aircraft waits at its start, the ground camera behind it looking up
    // the row of starts: A sees B's aircraft ahead with its name tag in B's green; B's
    // camera faces away from A's start, behind it.
    std::this_thread::sleep_until(firstFrame + std::chrono::seconds(20));
    const std::optional<Grab> aFlying = a.grab();
    const std::optional<Grab> bFlying = b.grab();
    ASSERT_TRUE(aFlying && bFlying);
    saveScreenshot(*aFlying, "e2e_instant_a_20s.png");
    saveScreenshot(*bFlying, "e2e_instant_b_20s.png");
    const std::optional<std::pair<double, double>> restingTag = tagPlace(*aFlying, kSlot1Colour);
    EXPECT_TRUE(restingTag) << "B's name tag on A";
    // The score tables show the avatars that came over the network: the other's picture
    // in the other's row (its top rows at least), each machine's own in its own.
    for (Machine* m : {&a, &b}) {
        const Grab& g = m == &a ? *aFlying : *bFlying;
        for (const auto& [slot, colour] : {std::pair{0, kAvatarA}, std::pair{1, kAvatarB}}) {
            const Area avatar{0.75f, 0.049f + 0.035f * static_cast<float>(slot), 0.024f, 0.032f};
            const Box box = e2e::instant::boxOf(avatar, kW, kH);
            const int area = (box.x1 - box.x0) * (box.y1 - box.y0);
            EXPECT_GT(countIn(g, avatar, [&](std::uint32_t p) { return within(p, colour, 24); }) * 3, area)
                << "slot " << slot << "'s avatar in " << m->name << "'s score table";
        }
    }
    for (int slot = 0; slot < 6; ++slot) {
        for (const Area& label : {scoreNameOf(slot), scoreValueOf(slot)}) {
            const LabelComparison c = compareLabel(*aFlying, *bFlying, label, kSlotColours[slot]);
            EXPECT_GT(c.plain, kTextPixels / 2) << "slot " << slot << " shows in the table";
            EXPECT_LE(c.unmatched * 7, c.plain) << "slot " << slot << " reads the same on both";
        }
    }
    EXPECT_EQ(countIn(*aFlying, kFirstChatLine, [](std::uint32_t p) { return within(p, kSlot1Colour, 60); }), 0)
        << "no chat yet";

    // Nobody flies B's aircraft yet: with its throttle held closed it rests where it is.
    // A slow machine may still be bringing it to the place B's corrections give, so it
    // must come to rest there within a few seconds and then stay for one.
    if (std::optional<std::pair<double, double>> resting = restingTag) {
        double lastMovePx = 0.0;
        bool stayed = false;
        for (int look = 0; look < 15 && !stayed; ++look) {
            std::this_thread::sleep_for(std::chrono::seconds(1));
            const std::optional<Grab> still = a.grab();
            ASSERT_TRUE(still);
            const std::optional<std::pair<double, double>> tag = tagPlace(*still, kSlot1Colour);
            ASSERT_TRUE(tag) << "B's name tag on A";
            lastMovePx = std::hypot(tag->first - resting->first, tag->second - resting->second);
            stayed = lastMovePx < 2.0;
            resting = tag;
        }
        EXPECT_TRUE(stayed) << "B's aircraft still moved " << lastMovePx << " px in a second after 35 s";
    }

    // B leaves: the prompt, then Q; its room hands back to its menu.
    b.x.holdKey(XK_j, false);
    b.x.pressKey(XK_Escape);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    b.x.pressKey(XK_q);
    ASSERT_TRUE(b.waitUntil([&](const Grab& g) { return b.showsMenu(g); }, 60000)) << logs(b);

    // A's first chat line is B's farewell in B's colour, and B's aircraft goes to a
    // computer pilot that flies it on; A plays on.
    const std::optional<Grab> left = a.waitUntil(
        [&](const Grab& g) {
            return countIn(g, kFirstChatLine, [](std::uint32_t p) { return within(p, kSlot1Colour, 60); }) >
                   kTextPixels;
        },
        30000);
    ASSERT_TRUE(left) << logs(a);
    saveScreenshot(*left, "e2e_instant_a_left.png");
    EXPECT_TRUE(a.waitForLog("the aircraft of slot 1 goes to a computer pilot", 5000)) << logs(a);
    // The computer pilot flies the aircraft off its start: before A's camera, which stands
    // still with A's aircraft, its tag moves away from where it waited; far up the field a
    // few pixels are metres.
    if (restingTag) {
        const std::optional<Grab> flownOn = a.waitUntil(
            [&](const Grab& g) {
                const std::optional<std::pair<double, double>> tag = tagPlace(g, kSlot1Colour);
                return tag && std::hypot(tag->first - restingTag->first, tag->second - restingTag->second) > 8.0;
            },
            60000);
        EXPECT_TRUE(flownOn) << "B's aircraft flies on";
        if (flownOn) saveScreenshot(*flownOn, "e2e_instant_a_flown_on.png");
    }
    EXPECT_TRUE(a.program->running());
    EXPECT_FALSE(a.logHas("[match] error")) << logs(a);

    a.x.holdKey(XK_j, false);
    a.x.pressKey(XK_Escape);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    a.x.pressKey(XK_q);
    ASSERT_TRUE(a.waitUntil([&](const Grab& g) { return a.showsMenu(g); }, 60000)) << logs(a);
    EXPECT_EQ(a.close(), std::optional<int>(0)) << logs(a);
    EXPECT_EQ(b.close(), std::optional<int>(0)) << logs(b);
}

// The instant match's six minutes of flight: the world steps at real time down to 10
// frames a second and slower below, which a loaded machine may reach.
constexpr int kToGameOverMs = 1200000;

TEST_F(InstantMatchEndToEnd, OneProgramPlaysAnInstantMatchToItsEndAndTheStandInHoldsTheNewStatistics) {
    const std::vector<std::string> before = counters(kPilotA.userName);
    ASSERT_GE(before.size(), 2u);
    ASSERT_EQ(before[1], "5") << "games before";
    Machine a("solo", kPilotA);
    ASSERT_TRUE(a.start(service->port())) << a.failure << logs(a);
    ASSERT_TRUE(a.logIn()) << logs(a);
    openInstantMatch(a);
    if (HasFatalFailure()) return;
    // Nobody else asks: the stand-in makes it the host of an empty star, with computer
    // pilots in the other five places.
    ASSERT_TRUE(a.waitForLog(e2e::instant::kFirstFrameLine, kMatchStartMs)) << logs(a);
    EXPECT_TRUE(a.logHas("6 players, 1 people, own slot 0")) << logs(a);

    // The game over: "You placed..." in red over the dimmed frame, the placing below it in
    // white; the upload's status ends in a second line once the upload has ended. Its
    // log line comes first: in flight, a shot-down pilot's red restart prompt stands where
    // the heading will, with the clouds and the dashboard's white in the other areas.
    ASSERT_TRUE(a.waitForLog("the match is over", kToGameOverMs)) << logs(a);
    const std::optional<Grab> placing = a.waitUntil(
        [&](const Grab& g) {
            return countIn(g, kPlacingHeading, red) > kTextPixels && countIn(g, kPlacing, white) > kTextPixels &&
                   countIn(g, kUploadFirstLine, white) > kTextPixels;
        },
        30000);
    ASSERT_TRUE(placing) << logs(a);
    saveScreenshot(*placing, "e2e_instant_solo_placing.png");
    ASSERT_TRUE(a.waitForLog("the statistics are uploaded", 60000)) << logs(a);
    const std::optional<Grab> complete =
        a.waitUntil([&](const Grab& g) { return countIn(g, kUploadSecondLine, white) > kTextPixels; }, 10000);
    ASSERT_TRUE(complete) << logs(a);
    saveScreenshot(*complete, "e2e_instant_solo_complete.png");
    EXPECT_FALSE(a.logHas("the statistics are not uploaded")) << logs(a);

    // The stand-in holds the match: one game more.
    const std::vector<std::string> after = counters(kPilotA.userName);
    ASSERT_GE(after.size(), 2u);
    EXPECT_EQ(after[1], "6") << "games after";

    // Escape ends the match; the room hands back to the main menu.
    a.x.pressKey(XK_Escape);
    const std::optional<Grab> menu = a.waitUntil([&](const Grab& g) { return a.showsMenu(g); }, 60000);
    ASSERT_TRUE(menu) << logs(a);
    saveScreenshot(*menu, "e2e_instant_solo_menu.png");
    EXPECT_FALSE(a.logHas("[match] error")) << logs(a);
    EXPECT_EQ(a.close(), std::optional<int>(0)) << logs(a);
}

}  // namespace
