/*
 * Sets fields of a stub match, calls one drawing method or a whole frame of the head-up display,
 * and checks three results: the recorded draws, the state of the screen elements and what the
 * display wrote back to the match. Draws are compared as short strings, so one list pins down
 * order, picture and tint together. Elements and pictures exist between loading and releasing, so
 * a test loads before it touches them. Several parts share state: the score table decides who
 * carries the crown and spoon over the aircraft, and the hint line and the range warning write to
 * the same text element.
 */
#include "game/head_up_display.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/sys/clock.h"
#include "game/action_bindings.h"
#include "tests/game/hud_rig.h"

namespace {

using hudtest::HudRig;

// Pads to eight upper-case digits so that a zero alpha stays readable: 0x00FFFFFF gives
// "00FFFFFF", not "FFFFFF". Eight digits and the terminator fit the 16 bytes.
std::string hex(std::uint32_t v) {
    char text[16];
    std::snprintf(text, sizeof text, "%08X", v);
    return text;
}

// Adds to the rig the means to describe draws as text, so that a failed comparison prints which
// picture or colour differed instead of pointers.
class HudTest : public HudRig {
protected:
    // Every draw of one call, as "<picture> <colour of its first vertex>".
    std::vector<std::string> drawsOf(const std::function<void()>& drawing) {
        // Built afresh on each call, because the pictures change with every load and release and a
        // pointer kept from earlier could name the wrong one.
        std::map<const gfx::BaseTexture*, std::string> names;
        const game::HudImages& im = hud.images();
        // Only the first entry spells out its pair type. The element type of the list is deduced
        // from it, and the braced entries after it convert to that type.
        for (const auto& [texture, name] :
             {std::pair{im.redArrow.get(), "arrow"}, {im.dashboard.get(), "dashboard"}, {im.crown.get(), "crown"},
              {im.spoon.get(), "spoon"}, {im.crownGlow.get(), "crownGlow"}, {im.spoonGlow.get(), "spoonGlow"},
              {im.blipAir.get(), "blipAir"}, {im.blipGround.get(), "blipGround"}, {im.fuelLight.get(), "fuelLight"},
              {im.missileLight.get(), "missileLight"}, {im.lockOnLight.get(), "lockOnLight"},
              {im.ammoBar.get(), "ammoBar"}, {im.gunSight.get(), "gunSight"},
              {im.missileTarget.get(), "missileTarget"}, {im.map.get(), "map"}, {black.get(), "black"},
              {needleRpm.get(), "needleRpm"}, {needlePitch.get(), "needlePitch"}, {needleRoll.get(), "needleRoll"}}) {
            // A picture that is not loaded has a null pointer and is left out. The test that draws
            // after a release, and any call before a load, would otherwise dereference null here.
            if (texture != nullptr) names[&texture->textureInterface()] = name;
        }
        // Avatars get their slot number in the name, so a test can tell whose picture was drawn,
        // as in "avatar0 FFFFFFFF".
        for (int i = 0; i < game::kHudSlots; ++i) {
            if (hud.avatar(i).texture() != nullptr) {
                names[&hud.avatar(i).texture()->textureInterface()] = "avatar" + std::to_string(i);
            }
        }
        // Draws left from an earlier capture are dropped first, and recording is on just while the
        // callback runs, so the result holds the draws of this one call.
        device().clearCapturedDraws();
        device().captureDraws(true);
        drawing();
        device().captureDraws(false);
        std::vector<std::string> out;
        for (const gfx::RecordedDraw& d : device().capturedDraws()) {
            // A texture missing from the map is reported as "text". A shadowed text therefore
            // shows up as two entries, the shadow's colour first and the text's own colour second.
            const auto found = names.find(d.texture);
            out.push_back((found != names.end() ? found->second : std::string("text")) + " " +
                          hex(hudtest::firstColour(d)));
        }
        return out;
    }
    std::vector<std::string> frameDraws() {
        return drawsOf([&] { hud.drawHud(); });
    }
    // Counts entries that begin with the prefix; rfind with position 0 cannot match further in.
    // The end of the prefix matters: "crown " with its space leaves out "crownGlow", while
    // "blipAir" without a colour accepts any tint.
    static int count(const std::vector<std::string>& draws, const std::string& prefix) {
        int n = 0;
        for (const std::string& d : draws) n += d.rfind(prefix, 0) == 0 ? 1 : 0;
        return n;
    }
    // A null text is turned into an empty string, so tests can compare against "" whether the line
    // was cleared or has had no text yet.
    [[nodiscard]] std::string warning() const {
        const char* t = hud.elements().warningLine->getText();
        return t != nullptr ? t : "";
    }
};

TEST_F(HudTest, LoadsInOrderAndReleasesTheFlightScreenFirst) {
    // The time is fixed just for the load, which lets the start time be compared with exactly 5000
    // further down.
    sys::setManualClock(5000);
    load();
    sys::setManualClock(std::nullopt);
    EXPECT_EQ(events, (std::vector<std::string>{"flight screen", "world and players"}));
    EXPECT_NE(hud.images().dashboard, nullptr);
    EXPECT_NE(hud.images().map, nullptr);
    EXPECT_NE(hud.elements().strip, nullptr);
    EXPECT_NE(hud.elements().tableNames[1], nullptr);
    EXPECT_EQ(hud.elements().tableNames[2], nullptr);  // two players
    EXPECT_STREQ(hud.elements().tableNames[1]->getText(), "Pilot1");
    EXPECT_EQ(hud.elements().tableNames[1]->textColour(), 0xFF00FF00u);
    for (int s = 0; s < static_cast<int>(game::HudSound::Count); ++s) {
        EXPECT_NE(hud.sound(static_cast<game::HudSound>(s)), nullptr) << s;
    }
    // Compares the objects and not their content: the fuel warning and the countdown must be two
    // separate sounds.
    EXPECT_NE(hud.sound(game::HudSound::LowFuelWarning), hud.sound(game::HudSound::Countdown));
    EXPECT_EQ(hud.sound(game::HudSound::AirHorn)->soundVolume(), 80);
    EXPECT_EQ(hud.sound(game::HudSound::EndScene)->soundVolume(), 65);  // fading in to the music volume
    ASSERT_NE(hud.playlist(), nullptr);
    EXPECT_EQ(hud.startTimeMs(), 5000u);

    hud.releaseHud();
    EXPECT_EQ(events.back(), "flight released before the display");
    EXPECT_EQ(hud.elements().dashboard, nullptr);
    EXPECT_EQ(hud.elements().chatEntry, nullptr);
    EXPECT_EQ(hud.images().dashboard, nullptr);
    EXPECT_EQ(hud.avatar(0).texture(), nullptr);
    EXPECT_EQ(hud.playlist(), nullptr);
    EXPECT_NE(hud.sound(game::HudSound::Win), nullptr);  // the sounds live as long as the match
    hud.drawHud();                                        // released: draws nothing, breaks nothing

    load();  // a device rebuild loads it all again
    EXPECT_NE(hud.elements().dashboard, nullptr);
}

// Turning sound off is not a load failure: the load still returns S_OK, and the playlist and the
// sounds stay null. Drawing code therefore has to cope with a null sound.
TEST_F(HudTest, WithoutSoundThereIsNoPlaylistAndNoSound) {
    game::HudLoadContext c = loadContext();
    c.sound.soundOn = false;
    ASSERT_EQ(hud.loadHud(c), S_OK);
    EXPECT_EQ(hud.playlist(), nullptr);
    EXPECT_EQ(hud.sound(game::HudSound::AirHorn), nullptr);
    // 5 percent is below the limit of 20, so the fuel light is due along with its sound. The check
    // is that the call gets through with no sound object.
    match.craftOf(0).tankFillPercent = 5;
    hud.drawWarningLights();  // a warning with no sound to play
}

// One way to make a load fail. The breaking step runs before the load, and worldLoaded says
// whether the load should get as far as calling the world and players callback.
struct LoadFailure {
    const char* name;
    std::function<void(HudRig&)> breakIt;
    bool worldLoaded;
};
// GoogleTest finds this overload by argument-dependent lookup and prints the case name instead of
// the raw bytes of the struct.
void PrintTo(const LoadFailure& c, std::ostream* out) { *out << c.name; }

// The parameter comes in through WithParamInterface because HudTest is already a test fixture;
// TestWithParam would bring in a second test base.
class HudLoadFailureTest : public HudTest, public ::testing::WithParamInterface<LoadFailure> {};

TEST_P(HudLoadFailureTest, EndsTheLoadWithTheFailingStepsStatus) {
    GetParam().breakIt(*this);
    EXPECT_NE(hud.loadHud(loadContext()), S_OK);
    // The recorded event shows how far the load came. The callback is recorded even when it is the
    // failing step, so the world's own case expects it to be present.
    EXPECT_EQ(std::find(events.begin(), events.end(), "world and players") != events.end(), GetParam().worldLoaded);
    // A failed load must leave no dashboard element behind, the same state as after a release.
    EXPECT_EQ(hud.elements().dashboard, nullptr);
}

// Removing a file that does not exist is not an error here, so a misspelt name would leave the
// load intact and show up as an unexpected S_OK.
void removeFile(HudRig& r, const char* name) { std::filesystem::remove(r.start.path() / name); }

// The cases follow the load order. A needle, a picture and the default avatar fail before the
// world is reached, hence false; the world fails in its own callback and the map is read after it,
// hence true. The case names use underscores because GoogleTest accepts just letters, digits and
// underscores there.
INSTANTIATE_TEST_SUITE_P(
    Steps, HudLoadFailureTest,
    ::testing::Values(LoadFailure{"a_needle", [](HudRig& r) { removeFile(r, "pics/needleRoll.tga"); }, false},
                      LoadFailure{"a_picture", [](HudRig& r) { removeFile(r, "pics/spoonGlow.tga"); }, false},
                      LoadFailure{"the_default_avatar", [](HudRig& r) { removeFile(r, "pics/avatarDefault.tga"); },
                                  false},
                      LoadFailure{"the_world", [](HudRig& r) { r.worldResult = D3DERR_NOTAVAILABLE; }, true},
                      LoadFailure{"the_map", [](HudRig& r) { removeFile(r, "landscapes/3d/Meadow/map.tga"); },
                                  true}),
    [](const auto& info) { return std::string(info.param.name); });

// The cases above accept any status other than S_OK. This one requires the callback's own code to
// be returned unchanged.
TEST_F(HudTest, TheWorldsFailureCodeComesThrough) {
    worldResult = D3DERR_NOTAVAILABLE;
    EXPECT_EQ(hud.loadHud(loadContext()), D3DERR_NOTAVAILABLE);
}

TEST_F(HudTest, OwnAvatarComesFromItsLoaderAndIsMadeSixtyFourSquare) {
    // A picture of one colour keeps that colour under any scaling. Pixel (40, 60) lies outside the
    // 16 by 8 source, so finding the colour there proves that the picture was stretched and not
    // just copied into a corner.
    start.write("pics/ownAvatar.tga", hudtest::tgaFile(16, 8, 0xFF405060));
    game::HudLoadContext c = loadContext();
    // Must be set before the load, which puts the loader's picture into this slot and the default
    // into the others.
    match.state.ownSlot = 1;
    c.loadOwnAvatar = [this](const sys::ContentFolder& pics, std::unique_ptr<image::Texture>& out) {
        return image::loadTexture(out, renderer.deviceContext(), pics, "ownAvatar.tga");
    };
    ASSERT_EQ(hud.loadHud(c), S_OK);
    ASSERT_NE(hud.avatar(1).texture(), nullptr);
    EXPECT_EQ(hud.avatar(1).texture()->textureWidth(), game::kAvatarSide);
    EXPECT_EQ(hud.avatar(1).pixel(40, 60), 0xFF405060u);
    EXPECT_NE(hud.avatar(0).pixel(40, 60), 0xFF405060u);  // every other slot shows the default
}

// The number of scores is also the number of players. For crown and spoon, -1 means that nobody
// holds the mark.
struct HoldersCase {
    const char* name;
    std::vector<std::int32_t> scores;
    int crown;
    int spoon;
};
void PrintTo(const HoldersCase& c, std::ostream* out) { *out << c.name; }

class ScoreTableTest : public HudTest, public ::testing::WithParamInterface<HoldersCase> {};

TEST_P(ScoreTableTest, MarksTheStrictLeaderAndLastAndTellsTheirAircraft) {
    const HoldersCase& c = GetParam();
    // Set before the load, because the table's text elements are made for the players present at
    // that time. With two players the third name stays null, and the three-player case reads a
    // third score text.
    match.state.playerCount = static_cast<int>(c.scores.size());
    std::copy(c.scores.begin(), c.scores.end(), match.scores.begin());
    load();
    // Drawing the table is also what works out the holders and passes them to the match, so the
    // checks below depend on this call.
    const std::vector<std::string> draws = drawsOf([&] { hud.drawScoreTable(); });
    EXPECT_EQ(hud.crownHolder(), c.crown);
    EXPECT_EQ(hud.spoonHolder(), c.spoon);
    for (int slot = 0; slot < match.state.playerCount; ++slot) {
        // The flags are checked for each player and not just the holder, so a flag set on the
        // wrong aircraft fails as well.
        EXPECT_EQ(match.crownFlags[static_cast<std::size_t>(slot)], slot == c.crown) << slot;
        EXPECT_EQ(match.spoonFlags[static_cast<std::size_t>(slot)], slot == c.spoon) << slot;
        EXPECT_EQ(std::to_string(c.scores[static_cast<std::size_t>(slot)]),
                  hud.elements().tableScores[static_cast<std::size_t>(slot)]->getText());
    }
    EXPECT_EQ(count(draws, "crown "), c.crown >= 0 ? 1 : 0);
    // A player alone holds both; the table shows the crown.
    EXPECT_EQ(count(draws, "spoon "), c.spoon >= 0 && c.spoon != c.crown ? 1 : 0);
    EXPECT_EQ(count(draws, "avatar"), match.state.playerCount);
}

// 5, 5, 3 has a tie at the top and so no crown, but slot 2 is last alone and gets the spoon. 4, 4
// ties at both ends and gives neither. A single player is first and last at once and holds both.
INSTANTIATE_TEST_SUITE_P(Scores, ScoreTableTest,
                         ::testing::Values(HoldersCase{"five_five_three", {5, 5, 3}, -1, 2},
                                           HoldersCase{"four_four", {4, 4}, -1, -1},
                                           HoldersCase{"alone", {12}, 0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// The table writes the corrected score back to the match: -10 becomes 0 there, not just in the
// text. Slot 0 then compares as 0 against 3 and takes the spoon, and a second draw finds nothing
// left to correct.
TEST_F(HudTest, ANegativeScoreShowsZeroAndStaysZero) {
    match.scores = {-10, 3};
    load();
    hud.drawScoreTable();
    EXPECT_EQ(match.scores[0], 0);
    EXPECT_STREQ(hud.elements().tableScores[0]->getText(), "0");
    EXPECT_EQ(hud.spoonHolder(), 0);
    hud.drawScoreTable();
    EXPECT_EQ(match.scores[0], 0);
}

TEST_F(HudTest, TheSeventhChatLineScrollsTheOldestOutWithItsColour) {
    match.state.playerCount = 3;
    load();
    for (int i = 0; i < 6; ++i) hud.addChatLine("line " + std::to_string(i), i % 3);
    EXPECT_EQ(hud.chatLineCount(), 6);
    hud.addChatLine("seventh", 2);
    EXPECT_EQ(hud.chatLineCount(), 6);
    const auto& lines = hud.elements().chatLines;
    EXPECT_STREQ(lines[0]->getText(), "Pilot1>   line 1");
    EXPECT_EQ(lines[0]->textColour(), 0xFF00FF00u);
    EXPECT_STREQ(lines[4]->getText(), "Pilot2>   line 5");
    EXPECT_EQ(lines[4]->textColour(), 0xFF0000FFu);
    EXPECT_STREQ(lines[5]->getText(), "Pilot2>   seventh");
    EXPECT_EQ(lines[5]->shadowColour(), 0xFF333333u);
    EXPECT_EQ(count(drawsOf([&] { hud.drawChatLines(); }), "text"), 12);  // six lines, each shadow and text
}

TEST_F(HudTest, ChatIgnoresAPlayerOutsideTheSlotsAndEndsTextAtZeroOr64) {
    load();
    hud.addChatLine("hello", 2);  // two players
    hud.addChatLine("hello", -1);
    EXPECT_EQ(hud.chatLineCount(), 0);
    // The length is given because a view made from the literal alone would end at the zero and
    // hide the case. The 8 characters are "hi", the zero and "there"; the display has to stop
    // after "hi".
    hud.addChatLine(std::string_view("hi\0there", 8), 1);
    EXPECT_STREQ(hud.elements().chatLines[0]->getText(), "Pilot1>   hi");
    // The limit of 64 applies to the message alone, since the sender's name and arrow come on top
    // of it.
    hud.addChatLine(std::string(100, 'x'), 0);
    EXPECT_EQ(std::strlen(hud.elements().chatLines[1]->getText()), std::strlen("Pilot0>   ") + 64);
    EXPECT_TRUE(drawsOf([&] { hud.drawChatLines(); }).size() == 4u);
}

TEST_F(HudTest, RadarShowsAnAircraftAt500UnitsButNotAt500Point1) {
    load();
    // The fade value becomes the alpha of the blip, so 255 gives the FFFFFFFF looked for below.
    match.state.hudFade = 255;
    match.placeCraft(1, {0, 0, 600});  // 500 ahead of the own aircraft at z 100
    EXPECT_EQ(count(drawsOf([&] { hud.drawRadar(); }), "blipAir FFFFFFFF"), 1);
    // The range includes its limit: a distance of 500 is still shown, and 500.1 is dropped
    // altogether instead of being held at the rim.
    match.placeCraft(1, {0, 0, 600.1f});
    EXPECT_EQ(count(drawsOf([&] { hud.drawRadar(); }), "blipAir"), 0);
}

TEST_F(HudTest, RadarTurnsWithTheCameraAndShowsMissilesInFlight) {
    load();
    match.state.playerCount = 3;
    match.placeCraft(1, {200, 0, 100});  // east of the own aircraft
    match.missiles = {{0, 50, 300}};     // north of it
    // Looking east: the aircraft is ahead (top of the radar), the missile to the left.
    match.camera = d3dx::matrixLookAtLH({0, 0, 0}, {1, 0, 0}, {0, 1, 0});
    const std::vector<std::string> draws = drawsOf([&] { hud.drawRadar(); });
    // The fade is left at its initial zero here, so both blips are drawn with alpha 00. An
    // invisible part is still drawn, which keeps its position testable.
    EXPECT_EQ(draws, (std::vector<std::string>{"blipAir 00FFFFFF", "blipGround 00FFFFFF"}));
    // One element serves all blips and is moved before each draw, so afterwards it holds the
    // position of the last one. 200 of 500 units to the left gives 0.5 - 0.4 * 0.08 = 0.468; the
    // missile's height of 50 does not enter into it.
    const gui::ScreenElement& blip = *hud.elements().blip;
    EXPECT_NEAR(blip.x() + blip.width() / 2, 0.5f - 200.0f / 500 * 0.08f, 1e-5f);  // the missile, drawn last
    EXPECT_NEAR(blip.y() + blip.height() / 2, 0.867f, 1e-5f);
}

// The warning text and the arrow of one frame of 20 ms at the given edge distance.
struct RangeFrame {
    std::string text;
    bool arrow;
};

// Runs the hint line and the range warning as a pair, since they compete for the same text element
// and the later one must respect what the earlier one wrote.
class RangeWarningTest : public HudTest {
protected:
    RangeFrame frame() {
        match.state.frameTimeMs = 20;
        // Cleared by hand because a dark frame leaves the element alone. Without this, the text of
        // an earlier lit frame would be read again.
        hud.elements().warningLine->setText("");
        const std::vector<std::string> draws = drawsOf([&] {
            // The hint has to come first: the range warning gives way to a hint that is already
            // showing.
            hud.drawHintLine();
            hud.drawMapAndRangeWarning();
        });
        return {warning(), count(draws, "arrow") == 1};
    }
};

TEST_F(RangeWarningTest, AtTheEdgeTheArrowAndTheWarningBlinkWithA333msHalfPeriod) {
    load();
    match.edge = 0;
    std::vector<bool> lit;
    // At 20 ms a frame the timer reads 320 in frame 16, the last lit one, and 340 in frame 17. It
    // restarts from 0 after passing 666, which happens at 680 in frame 34, so a cycle lasts 35
    // frames or 700 ms. Forty frames reach into the second cycle.
    for (int i = 0; i < 40; ++i) {
        const RangeFrame f = frame();
        lit.push_back(f.arrow);
        EXPECT_EQ(f.text, f.arrow ? "FLYING OUT OF RANGE" : "") << i;
    }
    // Lit while the timer is below 333 (0 .. 320 ms), dark to 680 ms, then again.
    for (int i = 0; i < 40; ++i) EXPECT_EQ(lit[static_cast<std::size_t>(i)], i % 35 < 17) << i;
}

// Near the edge but not yet at the warning distance, the arrow is steady. 40 frames cover more
// than a whole blink cycle, so a blink would be noticed, and the timer at 0 shows that it did not
// run.
TEST_F(RangeWarningTest, FiftyUnitsInsideGivesASteadyArrowAndNoWarning) {
    load();
    match.edge = 50;
    for (int i = 0; i < 40; ++i) {
        const RangeFrame f = frame();
        EXPECT_TRUE(f.arrow) << i;
        EXPECT_EQ(f.text, "") << i;
    }
    EXPECT_EQ(hud.rangeBlinkMs(), 0);
}

TEST_F(RangeWarningTest, TheRestartHintStaysButTheArrowStillBlinks) {
    load();
    match.edge = 0;
    // A stopped aircraft brings up the restart hint before the range warning gets its turn.
    match.craftOf(0).stopped = true;
    int arrows = 0;
    for (int i = 0; i < 35; ++i) {
        const RangeFrame f = frame();
        EXPECT_EQ(f.text, "PRESS 'R' TO RESTART") << i;
        EXPECT_TRUE(hud.hintShown());
        arrows += f.arrow ? 1 : 0;
    }
    // Frames 0 to 16 of the 35-frame cycle are lit. The arrow follows the same timer as without a
    // hint; it is just the text that is held back.
    EXPECT_EQ(arrows, 17);
    match.outside = true;
    EXPECT_EQ(frame().text, "PRESS 'R' TO RESTART");
}

TEST_F(RangeWarningTest, OutOfRangeShowsItsWarningAndNoArrow) {
    load();
    // The blink timer starts at 0, where an aircraft at the edge would show its arrow. The arrow
    // is therefore missing because the aircraft is outside, not because the frame is a dark one.
    match.outside = true;
    match.edge = -150;
    const RangeFrame f = frame();
    EXPECT_EQ(f.text, "OUT OF RANGE");
    EXPECT_FALSE(f.arrow);
}

TEST_F(RangeWarningTest, WithoutAGroundGridNoArrowIsPlaced) {
    load();
    // An empty extent gives nothing to scale a position by. The edge distance takes its matching
    // "none" value, which must not be read as being near the edge.
    match.extent = game::GroundExtent{};
    match.edge = game::kNoEdgeDistance;
    const RangeFrame f = frame();
    EXPECT_FALSE(f.arrow);
    EXPECT_EQ(f.text, "");
}

TEST_F(HudTest, ArrowSitsOnTheMapAndPointsTheAircraftsWay) {
    load();
    // At the extent's low x and z corner, facing -x.
    match.craftOf(0).rootWorld = d3dx::matrixRotationY(-3.14159265f / 2) * d3dx::matrixTranslation(-1000, 0, -1000);
    hud.drawMapAndRangeWarning();
    const gui::ScreenElement& arrow = *hud.elements().blip;
    EXPECT_NEAR(arrow.x() + arrow.width() / 2, 0.9f + 0.05f, 1e-5f);
    EXPECT_NEAR(arrow.y() + arrow.height() / 2, 0.9f - 0.0665f, 1e-5f);
    // The arrow's rotation is the heading plus a half turn: facing -x is -90 degrees, which
    // becomes 90. It is given in radians.
    EXPECT_NEAR(arrow.rotation(), (180.0f - 90.0f) * 3.14159265f / 180.0f, 1e-4f);
    EXPECT_EQ(arrow.texture(), hud.images().blipAir.get());  // the radar's picture again
}

// The percentages are what is left in the gun and in the missile mounts. An empty hint means that
// nothing may be drawn at all.
struct HintCase {
    const char* name;
    std::vector<int> held;
    int ammo;
    int missiles;
    bool stopped;
    const char* hint;
};
void PrintTo(const HintCase& c, std::ostream* out) { *out << c.name; }

class HintTest : public HudTest, public ::testing::WithParamInterface<HintCase> {};

TEST_P(HintTest, ShowsTheFirstHintThatApplies) {
    const HintCase& c = GetParam();
    load();
    match.held = {c.held.begin(), c.held.end()};
    match.craftOf(0).ammoPercent = c.ammo;
    match.craftOf(0).mountedPercent = c.missiles;
    match.craftOf(0).stopped = c.stopped;
    // Emptied so that the case with no hint is compared against a known text and not one left by
    // the load.
    hud.elements().warningLine->setText("");
    const std::vector<std::string> draws = drawsOf([&] { hud.drawHintLine(); });
    EXPECT_EQ(warning(), c.hint);
    EXPECT_EQ(hud.hintShown(), *c.hint != '\0');
    EXPECT_EQ(draws.empty(), *c.hint == '\0');
}

// An ammunition hint needs both an empty weapon and its fire action held. In "restart" the
// missiles are at 0, but the cannon is the action held and it has 10 percent left, so neither
// pickup hint applies and the restart hint gets its turn.
INSTANTIATE_TEST_SUITE_P(
    Hints, HintTest,
    ::testing::Values(HintCase{"empty_gun_beats_restart", {game::kActionFireCannon}, 0, 0, true, "PICKUP AMMO"},
                      HintCase{"empty_missiles", {game::kActionFireMissile}, 50, 0, true, "PICKUP MISSILE"},
                      HintCase{"restart", {game::kActionFireCannon}, 10, 0, true, "PRESS 'R' TO RESTART"},
                      HintCase{"nothing_to_say", {game::kActionFireCannon, game::kActionFireMissile}, 10, 10, false,
                               ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HudTest, FuelLightBlinksBelowTwentyPercentWithItsSound) {
    load();
    // The limit itself is not low: exactly 20 percent gives no light and no sound, while 19.9
    // gives both.
    match.craftOf(0).tankFillPercent = 20;
    EXPECT_EQ(count(drawsOf([&] { hud.drawWarningLights(); }), "fuelLight"), 0);
    EXPECT_FALSE(hud.sound(game::HudSound::LowFuelWarning)->isSoundPlaying());

    match.craftOf(0).tankFillPercent = 19.9f;
    std::vector<bool> lit;
    for (int i = 0; i < 20; ++i) {
        lit.push_back(count(drawsOf([&] { hud.drawWarningLights(); }), "fuelLight FFFFFFFF") == 1);
        // Drawing does not move the blink timer, this call does. Frame i is thus drawn at i * 100
        // ms: 0 to 300 are lit, 400 to 800 dark, and the step to 900 goes back to 0. The pattern
        // repeats every nine frames.
        hud.advanceHudTimers(100);
    }
    // Lit while the blink timer is below 400; the timer goes back to 0 once past 800.
    EXPECT_EQ(lit, (std::vector<bool>{true, true, true, true, false, false, false, false, false, true, true, true,
                                      true, false, false, false, false, false, true, true}));
    EXPECT_TRUE(hud.sound(game::HudSound::LowFuelWarning)->isSoundPlaying());
}

// Drawing consumes the flag, so the match has to set it again for another frame with the light.
// The sound is started by the same draw that clears the flag.
TEST_F(HudTest, MissileWarningsShowOncePerFlagAndClearIt) {
    load();
    match.incoming[0] = true;
    match.lockOn[0] = true;
    std::vector<std::string> draws = drawsOf([&] { hud.drawWarningLights(); });
    EXPECT_EQ(count(draws, "missileLight FFFFFFFF"), 1);
    EXPECT_EQ(count(draws, "lockOnLight FFFFFFFF"), 1);
    EXPECT_FALSE(match.incoming[0]);
    EXPECT_FALSE(match.lockOn[0]);
    EXPECT_TRUE(hud.sound(game::HudSound::MissileWarning)->isSoundPlaying());
    EXPECT_TRUE(hud.sound(game::HudSound::LockOnWarning)->isSoundPlaying());
    draws = drawsOf([&] { hud.drawWarningLights(); });
    EXPECT_EQ(count(draws, "missileLight"), 0);
    EXPECT_EQ(count(draws, "lockOnLight"), 0);
}

// A full bar is 0.25 wide, so 40 percent gives 0.1 and 50 percent 0.125. The gun bar is anchored
// at its left end and the missile bar at its right end, which is why x is checked for one and x
// plus width for the other.
TEST_F(HudTest, AmmunitionBarsShrinkFromTheirOuterEnds) {
    load();
    match.craftOf(0).ammoPercent = 40;
    match.craftOf(0).mountedPercent = 50;
    hud.drawWarningLights();
    const gui::ScreenElement& gun = *hud.elements().gunBar;
    const gui::ScreenElement& missile = *hud.elements().missileBar;
    EXPECT_NEAR(gun.x(), 0.202f, 1e-6f);
    EXPECT_NEAR(gun.width(), 0.1f, 1e-6f);
    EXPECT_NEAR(gun.y() + gun.height() / 2, 0.974f, 1e-6f);
    EXPECT_NEAR(missile.x() + missile.width(), 0.796f, 1e-6f);
    EXPECT_NEAR(missile.width(), 0.125f, 1e-6f);
    EXPECT_NEAR(missile.y() + missile.height() / 2, 0.976f, 1e-6f);
}

TEST_F(HudTest, GaugesShowTheOwnAircraft) {
    load();
    game::HudCraft& own = match.craftOf(0);
    own.engineRpmPercent = 50;
    own.linearVelocity = {0, 30, 40};  // 50 m/s: 112 on the speed dial
    own.tankFillPercent = 25;
    // The rotation stands on the left, so with row vectors it is applied before the existing
    // transform. The aircraft pitches about its own centre and keeps its place.
    own.rootWorld = d3dx::matrixRotationX(10 * 3.14159265f / 180) * own.rootWorld;
    hud.drawGaugeNeedles();
    EXPECT_FLOAT_EQ(hud.elements().engineGauge->needleAngleDeg(), -45.0f);
    // The dial covers 270 degrees from -135 for 0 to 200, so 112 lands at about 16.2 degrees.
    EXPECT_FLOAT_EQ(hud.elements().speedGauge->needleAngleDeg(), -135.0f + 112.0f / 200.0f * 270.0f);
    EXPECT_FLOAT_EQ(hud.elements().fuelGauge->needleAngleDeg(), -24.0f);
    EXPECT_NEAR(hud.elements().pitchGauge->needleAngleDeg(), 10.0f, 1e-3f);
    // A pure pitch must not leak into the roll needle, which catches axes that have been mixed up.
    EXPECT_NEAR(hud.elements().rollGauge->needleAngleDeg(), 0.0f, 1e-3f);
}

// The two poses are put on opposite sides of the camera, so a projection from the wrong one would
// give a different depth. A depth of -1 is the answer for "no point to draw at", both for an
// aircraft behind the camera and for a slot without one.
TEST_F(HudTest, ProjectsAnAircraftFromItsDisplayPose) {
    load();
    match.craftOf(1).rootWorld = d3dx::matrixTranslation(0, 0, -50);  // simulated behind, drawn ahead
    match.craftOf(1).displayPose = d3dx::matrixTranslation(0, 0, 200);
    const game::ScreenPoint p = hud.projectCraft(1);
    EXPECT_FLOAT_EQ(p.x, 0.5f);
    EXPECT_FLOAT_EQ(p.y, 0.5f);
    EXPECT_GT(p.depth, 0.0f);
    match.craftOf(1).displayPose = d3dx::matrixTranslation(0, 0, -200);
    EXPECT_EQ(hud.projectCraft(1).depth, -1.0f);
    EXPECT_EQ(hud.projectCraft(4).depth, -1.0f);  // no aircraft there
}

TEST_F(HudTest, AircraftBehindTheCameraGetNoTags) {
    load();
    match.scores = {9, 1};
    // The name tags take the crown and spoon holders from the last table drawn. Without this call
    // slot 0 would have no crown in the list below.
    hud.drawScoreTable();
    match.craftOf(1).displayPose = d3dx::matrixTranslation(0, 0, -300);
    match.state.matchClockMs = 5000;
    const std::vector<std::string> tags = drawsOf([&] {
        hud.drawNameTags();
        hud.drawIntroTags();
    });
    // Slot 0 only: name, crown with glow, avatar and rank.
    EXPECT_EQ(tags, (std::vector<std::string>{"text FF333333", "text FFFF0000", "crownGlow 7FFFFFFF",
                                              "crown FFFFFFFF", "avatar0 FFFFFFFF", "text FF332200",
                                              "text FFFFDD00"}));
}

TEST_F(HudTest, IntroTagsFadeInOverTheFirstSecondAndOutOverTheLast) {
    load();
    match.state.playerCount = 1;
    // The ramps are linear: 500 ms is half of the first second and 11500 half of the last, and
    // half of 255 is cut to 127, or 7F. At both ends the tags are still drawn with alpha 00; from
    // 12001 they are not drawn at all.
    for (const auto& [clock, alpha] : {std::pair{0, 0x00u}, {500, 0x7Fu}, {6000, 0xFFu}, {11500, 0x7Fu},
                                       {12000, 0x00u}}) {
        match.state.matchClockMs = clock;
        const std::vector<std::string> draws = drawsOf([&] { hud.drawIntroTags(); });
        ASSERT_EQ(draws.size(), 3u) << clock;
        EXPECT_EQ(draws[0], "avatar0 " + hex((alpha << 24) | 0xFFFFFF)) << clock;
        EXPECT_EQ(draws[2], "text " + hex((alpha << 24) | 0xFFDD00)) << clock;
    }
    match.state.matchClockMs = 12001;
    EXPECT_TRUE(drawsOf([&] { hud.drawIntroTags(); }).empty());
}

TEST_F(HudTest, AimMarkersAppearAfterTheIntro) {
    load();
    match.target = 1;
    // One millisecond before the limit there is nothing, at 12000 both markers appear at full
    // strength without a fade.
    match.state.matchClockMs = 11999;
    EXPECT_TRUE(drawsOf([&] { hud.drawAimMarkers(); }).empty());
    match.state.matchClockMs = 12000;
    EXPECT_EQ(drawsOf([&] { hud.drawAimMarkers(); }),
              (std::vector<std::string>{"missileTarget FFFFFFFF", "gunSight FFFFFFFF"}));
    const gui::ScreenElement& sight = *hud.elements().gunSight;
    EXPECT_FLOAT_EQ(sight.width(), 0.06f);
    EXPECT_NEAR(sight.x() + sight.width() / 2, 0.5f, 1e-5f);  // 50 ahead of an aircraft dead ahead

    // The missile marker needs a mounted missile and a target that is one of the players and in
    // front of the camera. The cases below take these away in turn, and the gun sight stays
    // through all of them.
    match.craftOf(0).mountedCount = 0;  // nothing to aim
    match.craftOf(1).displayPose = d3dx::matrixTranslation(0, 0, -300);
    EXPECT_EQ(drawsOf([&] { hud.drawAimMarkers(); }), std::vector<std::string>{"gunSight FFFFFFFF"});
    match.craftOf(0).mountedCount = 1;
    EXPECT_EQ(drawsOf([&] { hud.drawAimMarkers(); }), std::vector<std::string>{"gunSight FFFFFFFF"});  // behind
    match.target = 4;  // not one of the players
    // Brought back in front of the camera, so the target number is what keeps the marker away.
    match.craftOf(1).displayPose = d3dx::matrixTranslation(0, 0, 300);
    EXPECT_EQ(drawsOf([&] { hud.drawAimMarkers(); }), std::vector<std::string>{"gunSight FFFFFFFF"});
}

// The background takes the alpha of the view colour and the text twice that: 3F gives 7E. Once the
// timer passes 3000 nothing is drawn, and it is set back to 3000 so that it does not keep growing.
TEST_F(HudTest, TheViewNameShowsUntilItsDurationThenHolds) {
    load();
    hud.viewNameStrip()->setText("Chase View");
    match.state.viewTextTimerMs = 2500;
    match.state.viewTextColour = 0x3F000000;
    EXPECT_EQ(drawsOf([&] { hud.drawViewName(); }),
              (std::vector<std::string>{"black 3FFFFFFF", "text 7E115511", "text 7E33DD33"}));
    match.state.viewTextTimerMs = 3400;
    EXPECT_TRUE(drawsOf([&] { hud.drawViewName(); }).empty());
    EXPECT_EQ(match.state.viewTextTimerMs, 3000);
}

TEST_F(HudTest, ClockShowsMinutesAndSeconds) {
    load();
    // Parts of a second are cut off, not rounded: 65999 ms is 65 whole seconds, shown as 01:05. A
    // negative time is held at zero.
    hud.showTimeLeft(65999);
    EXPECT_STREQ(hud.elements().clock->getText(), "01:05");
    hud.showTimeLeft(-20);
    EXPECT_STREQ(hud.elements().clock->getText(), "00:00");
}

TEST_F(HudTest, GlowPulsesOnceEveryTwoSeconds) {
    load();
    match.scores = {9, 1};
    hud.drawScoreTable();
    // The entries before index 4 are the shadow and text of the name and of the score. The table
    // draws the glow ahead of the crown, so it lies underneath.
    auto glowColour = [&] { return drawsOf([&] { hud.drawScoreTable(); })[4]; };  // slot 0's mark glow
    // The alpha follows (1 + sin of the phase) / 2, so phase 0 gives half strength, 7F.
    EXPECT_EQ(glowColour(), "crownGlow 7FFFFFFF");
    hud.advanceHudTimers(500);  // a quarter turn: sin 1
    EXPECT_EQ(glowColour(), "crownGlow FFFFFFFF");
    hud.advanceHudTimers(1000);  // three quarters: sin -1
    EXPECT_EQ(glowColour(), "crownGlow 00FFFFFF");
    // 2100 ms in all at 180 degrees a second make 378, which is wrapped to 18 so that the phase
    // stays within one turn.
    hud.advanceHudTimers(600);
    EXPECT_NEAR(hud.glowPhaseDeg(), 18.0f, 1e-3f);
    const gui::ScreenElement& mark = *hud.elements().tableMark;
    const gui::ScreenElement& glow = *hud.elements().tableMarkGlow;
    // Last drawn for slot 1's spoon, beside its name.
    EXPECT_FLOAT_EQ(glow.width(), mark.width() * 1.04f);
    EXPECT_NEAR(glow.x() + glow.width() / 2, 0.73f, 1e-6f);
    EXPECT_NEAR(mark.y() + mark.height() / 2, 0.05f + 0.035f + 0.014f, 1e-6f);
}

// One whole frame with everything but the aim markers and the game over showing.
TEST_F(HudTest, AFrameDrawsEveryPartInOrderWithItsColours) {
    match.scores = {30, 10};
    match.state.matchClockMs = 8000;
    // 8000 lies halfway between the start of the fade at 7000 and its end at 9000, which gives the
    // 7F seen on the faded parts. Parts that do not fade, such as the warning lights and the
    // table, keep FF in the same frame.
    match.state.hudFade = game::hudFadeAlpha(8000);
    match.state.chatEntryOpen = true;
    match.state.quitPromptShown = true;
    match.state.lowFrameRate = true;
    match.state.viewTextTimerMs = 0;
    match.state.viewTextColour = 0x7F000000;
    match.craftOf(0).tankFillPercent = 10;
    match.incoming[0] = true;
    // Close enough for the range warning as well as the arrow; at 50 the arrow would come alone.
    match.edge = 30;
    match.missiles = {{0, 20, 200}};
    load();
    hud.drawScoreTable();  // the marks over the aircraft follow the last frame's table
    // The chat line, the clock text and the view name are written into elements made by the load,
    // so these calls must follow it.
    hud.addChatLine("hello", 1);
    hud.showTimeLeft(30000);
    hud.viewNameStrip()->setText("Chase View");
    // The comparison covers the whole list, so a part that is added, dropped or moved fails here.
    // The order also decides what lies on top: the prompts come last and cover the rest.
    const std::vector<std::string> expected{
        // Name tags with the crown and spoon over the aircraft.
        "text FF333333", "text FFFF0000", "crownGlow 7FFFFFFF", "crown FFFFFFFF",
        "text FF333333", "text FF00FF00", "spoonGlow 7FFFFFFF", "spoon FFFFFFFF",
        "dashboard 7FFFFFFF",
        "text FF333333", "text FF00FF00",  // the chat line
        // The score table: name, score, mark with its glow, avatar per slot.
        "text FF333333", "text FFFF0000", "text FF333333", "text FFFF0000", "crownGlow 7FFFFFFF", "crown FFFFFFFF",
        "avatar0 FFFFFFFF",
        "text FF333333", "text FF00FF00", "text FF333333", "text FF00FF00", "spoonGlow 7FFFFFFF", "spoon FFFFFFFF",
        "avatar1 FFFFFFFF",
        "blipAir 7FFFFFFF", "blipGround 7FFFFFFF",
        "needleRpm 7FFFFFFF", "needleRpm 7FFFFFFF", "needleRpm 7FFFFFFF", "needlePitch 7FFFFFFF",
        "needleRoll 7FFFFFFF",
        "fuelLight FFFFFFFF", "missileLight FFFFFFFF", "ammoBar FFFFFFFF", "ammoBar FFFFFFFF",
        // Intro tags: avatar and rank over each aircraft.
        "avatar0 FFFFFFFF", "text FF332200", "text FFFFDD00", "avatar1 FFFFFFFF", "text FF332200", "text FFFFDD00",
        "map 7FFFFFFF", "text FF000000", "text FFFF0000", "arrow 7FFFFFFF",  // the range warning
        "text 7F000000", "text 7FFFFFFF",                                    // the clock
        "black 77FFFFFF", "text FF000000", "text FFFF0000",                  // low frame rate
        "black 7FFFFFFF", "text FE115511", "text FE33DD33",                  // the view name
        "black 77FFFFFF", "text FF000000", "text FFFF0000",                  // chat
        "black AAFFFFFF", "text FFFFFFFF"};                                  // the quit prompt
    EXPECT_EQ(frameDraws(), expected);
}

TEST_F(HudTest, FadedPartsAreInvisibleBeforeSevenSecondsAndWholeFromNine) {
    load();
    // Gives the clock a text to draw, which is counted further down by its white colour at the
    // fade's alpha.
    hud.showTimeLeft(600000);
    for (const auto& [clock, alpha] : {std::pair{6999, 0x00u}, {8000, 0x7Fu}, {9000, 0xFFu}}) {
        match.state.matchClockMs = clock;
        match.state.hudFade = game::hudFadeAlpha(clock);
        const std::string faded = hex((alpha << 24) | 0xFFFFFF);
        const std::vector<std::string> draws = frameDraws();
        for (const char* part : {"dashboard ", "map ", "arrow ", "blipAir ", "needleRpm ", "needlePitch "}) {
            // Comparing the two counts requires each draw of the part to have the faded colour.
            // The count above zero that follows is needed because 0 equals 0 for a part that is
            // missing.
            EXPECT_EQ(count(draws, part + faded), count(draws, part)) << part << clock;
            EXPECT_GT(count(draws, part), 0) << part << clock;
        }
        EXPECT_EQ(count(draws, "text " + faded), 1) << clock;  // the clock
        // These parts stay at full strength at all three times, including the one before the fade
        // begins.
        EXPECT_EQ(count(draws, "ammoBar FFFFFFFF"), 2) << clock;
        EXPECT_EQ(count(draws, "avatar0 FFFFFFFF"), 2) << clock;  // table and intro tag
    }
}

// The dashboard, radar, map, clock and table drop out once the match is over, while the aim
// markers and name tags stay. No table has been drawn in this test, so there are no crown or spoon
// marks among the tags.
TEST_F(HudTest, GameOverShowsOnlyTheTagsAndTheSummary) {
    load();
    match.state.gameOver = true;
    match.state.matchClockMs = 700000;
    match.target = 1;
    EXPECT_EQ(frameDraws(),
              (std::vector<std::string>{"missileTarget FFFFFFFF", "gunSight FFFFFFFF", "text FF333333",
                                        "text FFFF0000", "text FF333333", "text FF00FF00", "black 77FFFFFF",
                                        "text FF330000", "text FFFF0000", "text FF333333", "text FFFFFFFF",
                                        "text FFFFFFFF", "text FFFFFFFF"}));
}

}  // namespace
