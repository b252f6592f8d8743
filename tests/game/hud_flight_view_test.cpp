// The head-up display's view of a real flight: a physics scene's crafts answer the
// display's questions, the flags it writes and clears land on them, the ground grid
// gives the map and the range, missiles in flight show on the radar, and the own avatar
// comes from the avatar file.

#include "game/hud_flight_view.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "engine/image/qxi_format.h"
#include "tests/engine/image/image_test_device.h"
#include "tests/flight/physics_scene_rig.h"
#include "tests/flight/weapons_rig.h"
#include "tests/game/flight_screen_rig.h"
#include "tests/platform/d3dx/image_fixtures.h"
#include "tests/support/temp_folder.h"

namespace {

using flight::testrig::expectNear;

class HudFlightViewTest : public ::testing::Test {
protected:
    // The order matters: start points and both crafts have to exist before restartCrafts runs,
    // because the tests take it that both crafts stand in the scene from the start.
    HudFlightViewTest() {
        // The second number is the half side of a square grid centred on the origin: the range
        // test reads it back as minX -500 with width and depth 1000.
        rig.ground(0.0f, 500.0f);
        // The points lie at x = 0, 30 and 60. Having one more than there are crafts leaves slot 2
        // without an aircraft, which the slot test relies on.
        for (int i = 0; i < 3; ++i) {
            EXPECT_TRUE(rig.scene->addStartPoint({{30.0f * static_cast<float>(i), 0, 0}, {0, 0, 1}, true}, 0));
        }
        // Creation order decides the slot: own answers for slot 0 and other for slot 1.
        own = &rig.boxCraft();
        other = &rig.boxCraft();
        rig.scene->restartCrafts();
        view.state.playerCount = 2;
    }

    // Must stay declared before view, whose initialiser reads rig.scene. The reverse order of
    // destruction also means the scene outlives the view that looks at it.
    flight::testrig::PhysicsSceneRig rig;
    flight::Aircraft* own = nullptr;
    flight::Aircraft* other = nullptr;
    game::FlightHudView view{rig.scene.get()};
};

TEST_F(HudFlightViewTest, EachPlayerSlotAnswersWithItsAircraft) {
    other->setCraftLinearVelocity({3, 4, 0});
    // The view turns the raw count into a percentage of kFullAmmo, so half a load reads 50.
    other->ammo = flight::kFullAmmo / 2;
    other->stopped = true;
    game::HudCraft seen;
    ASSERT_TRUE(view.craft(1, seen));
    EXPECT_EQ(seen.rootWorld, other->getPart(0)->bodyMatrix);
    // No display poses have been set yet, so the display pose falls back to the root part's world
    // matrix.
    EXPECT_EQ(seen.displayPose, seen.rootWorld);
    expectNear(seen.linearVelocity, {3, 4, 0}, 1e-4f);
    EXPECT_EQ(seen.ammoPercent, 50);
    EXPECT_TRUE(seen.stopped);
    // Slots without a started craft, and hostile slots, have no aircraft.
    EXPECT_FALSE(view.craft(2, seen));
    // -1 and kHudSlots are the first values outside the range at either end.
    EXPECT_FALSE(view.craft(-1, seen));
    EXPECT_FALSE(view.craft(game::kHudSlots, seen));

    // Poses are matched to slots by index: entry 1 carries a translation with its flag set, and
    // that is what slot 1 shows from then on in place of its root matrix.
    const std::array<flight::CraftDisplayPose, 2> poses{flight::CraftDisplayPose{},
                                                        flight::CraftDisplayPose{d3dx::matrixTranslation(1, 2, 3), true}};
    view.setDisplayPoses(poses);
    ASSERT_TRUE(view.craft(1, seen));
    EXPECT_EQ(seen.displayPose, d3dx::matrixTranslation(1, 2, 3));
}

TEST_F(HudFlightViewTest, TheDisplaysMarksAndWarningsLandOnTheAircraft) {
    view.setCrownAndSpoon(0, true, false);
    view.setCrownAndSpoon(1, false, true);
    EXPECT_TRUE(own->crown);
    EXPECT_FALSE(own->spoon);
    EXPECT_TRUE(other->spoon);
    view.setCrownAndSpoon(5, true, true);  // no craft there: nothing happens

    // The warnings live on the craft's root body, not on the craft. Taking one reads and clears it
    // in the same call, so a second read in the next frame finds nothing.
    own->rootBody()->missileWarning = true;
    own->rootBody()->missileTracked = true;
    EXPECT_TRUE(view.takeIncomingMissile(0));
    EXPECT_FALSE(view.takeIncomingMissile(0)) << "shown once, the flag is cleared";
    EXPECT_FALSE(own->rootBody()->missileWarning);
    EXPECT_TRUE(view.takeLockOn(0));
    EXPECT_FALSE(own->rootBody()->missileTracked);
    // A slot without a craft answers false, like a craft with no warning.
    EXPECT_FALSE(view.takeLockOn(4));
}

TEST_F(HudFlightViewTest, TheRangeIsMeasuredOverTheGroundGrid) {
    const game::GroundExtent extent = view.groundExtent();
    EXPECT_FLOAT_EQ(extent.minX, -500.0f);
    EXPECT_FLOAT_EQ(extent.width, 1000.0f);
    EXPECT_FLOAT_EQ(extent.depth, 1000.0f);

    // moveCraft places the craft at its model pose (the origin) plus the offset.
    other->moveCraft({420, 0, 0});
    // The nearest side is x = 500, so the distance is 500 - 420 = 80. The sides across z are 500
    // away and do not count.
    EXPECT_NEAR(view.edgeDistance(1), 80.0f, 1e-2f);
    EXPECT_FALSE(view.outOfRange(1));
    other->moveCraft({560, 0, 0});
    // Past the side the distance turns negative: 500 - 560 = -60.
    EXPECT_NEAR(view.edgeDistance(1), -60.0f, 1e-2f);
    // Crossing the edge is not yet out of range. 60 units beyond is still allowed, while the 110
    // units of the next step (500 - 610) are not, so the limit lies between the two.
    EXPECT_FALSE(view.outOfRange(1));
    other->moveCraft({0, 0, 610});
    EXPECT_TRUE(view.outOfRange(1));
}

TEST(HudFlightViewNoGroundTest, WithoutAGroundGridNothingIsOutOfRange) {
    // This rig never calls ground(), so the scene has a craft but no grid to measure against.
    flight::testrig::PhysicsSceneRig rig;
    rig.boxCraft();
    game::FlightHudView view(rig.scene.get());
    EXPECT_FALSE(view.groundExtent().present());
    EXPECT_FLOAT_EQ(view.edgeDistance(0), game::kNoEdgeDistance);
    EXPECT_FALSE(view.outOfRange(0));
    // Before its world stands, or once it has gone, the view knows no aircraft.
    view.setScene(nullptr);
    // With no scene each question still has a neutral answer: no craft, an empty missile list and
    // an identity camera.
    game::HudCraft seen;
    EXPECT_FALSE(view.craft(0, seen));
    std::vector<d3dx::Vector3> missiles;
    view.missilesInFlight(missiles);
    EXPECT_TRUE(missiles.empty());
    EXPECT_EQ(view.localCameraView(), d3dx::matrixIdentity());
}

TEST_F(HudFlightViewTest, OnlyMissilesFlyingByThemselvesShowOnTheRadar) {
    // Hands back the body so that a case can change one further property. Each case below fails a
    // single condition, which shows that the view checks them all.
    const auto missile = [&](d3dx::Vector3 at, std::int32_t owner) -> flight::PhysicsBody& {
        flight::PhysicsBody& body = rig.freeBox(at, 0.2f);
        body.kind = flight::kKindMissile;
        body.ownerId = owner;
        return body;
    };
    missile({0, 50, 100}, 0);
    missile({0, 50, 200}, -1);                 // lying, nobody fired it
    missile({0, 50, 300}, 1).hidden = true;    // exploded, waiting at home
    // It has an owner and is not hidden, so its disabled physics body alone keeps it off the
    // radar.
    flight::PhysicsBody& asleep = missile({0, 50, 400}, 1);
    dBodyDisable(asleep.body);
    rig.freeBox({0, 50, 500}, 0.2f).ownerId = 0;  // not a missile

    std::vector<d3dx::Vector3> seen;
    view.missilesInFlight(seen);
    ASSERT_EQ(seen.size(), 1u);
    expectNear(seen[0], {0, 50, 100});
}

TEST(HudFlightViewMissiles, TheLockOnMarkGoesToThePlayerTheNextMissileIsAimedAt) {
    flight::testrig::WeaponsRig rig;
    rig.ground(0.0f, 500.0f);
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(rig.scene->addStartPoint({{30.0f * static_cast<float>(i), 0, 0}, {0, 0, 1}, true}, 0));
    }
    flight::Aircraft& own = rig.boxCraft();
    flight::Aircraft& ahead = rig.boxCraft();
    rig.scene->restartCrafts();
    // One mount point, a unit below the craft's origin, gives collect() a place to hang the
    // missile.
    own.mountCount = 1;
    own.mountPoints[0] = {0, -1, 0};
    game::FlightHudView view{rig.scene.get()};
    view.state.playerCount = 2;
    EXPECT_EQ(view.missileTargetSlot(0), -1) << "nothing mounted";

    flight::Missile& missile = rig.lyingMissile({0, 0.4f, 0});
    missile.collect(own);
    ASSERT_TRUE(missile.isMounted());
    EXPECT_EQ(view.missileTargetSlot(0), -1) << "mounted, no target yet";

    // Puts the target 60 units further along +z, the way the start points face, so that it lies in
    // front of the craft that carries the missile.
    ahead.moveCraft(own.craftPosition() + d3dx::Vector3{0, 0, 60});
    ahead.aircraftPostStep();
    // The missile is given root bodies, whereas the view answers with a slot, so the view has to
    // find the player whose craft owns the locked body.
    missile.seek(std::vector<flight::PhysicsBody*>{ahead.rootBody()});
    ASSERT_TRUE(missile.isLockedOn());
    EXPECT_EQ(view.missileTargetSlot(0), 1);
    // The three -1 answers have different causes: no lock yet, a craft without a missile, and a
    // slot without a craft.
    EXPECT_EQ(view.missileTargetSlot(1), -1) << "the target carries nothing";
    EXPECT_EQ(view.missileTargetSlot(7), -1);
}

TEST_F(HudFlightViewTest, TheRadarTurnsWithTheViewedSlotsCurrentCamera) {
    // Runs first so that the scene's cameras have their view matrices before the view hands one
    // out.
    rig.scene->updateCameras();
    view.state.viewedSlot = 1;
    // cameraMode is the index into viewMatrices: mode 0 gives entry 0 and mode 2 gives entry 2,
    // without another camera update in between.
    rig.scene->playerCameras[1].cameraMode = 0;
    EXPECT_EQ(view.localCameraView(), rig.scene->playerCameras[1].viewMatrices[0]);
    rig.scene->playerCameras[1].cameraMode = 2;
    EXPECT_EQ(view.localCameraView(), rig.scene->playerCameras[1].viewMatrices[2]);
    // A slot that does not exist gives the identity instead of reading past the cameras.
    view.state.viewedSlot = 42;
    EXPECT_EQ(view.localCameraView(), d3dx::matrixIdentity());
}

TEST_F(HudFlightViewTest, TheMatchsFactsComeFromWhatItsOwnerSets) {
    // The fields are name, colour, score and rank. The score starts at -3 so that the later 0 is a
    // visible change.
    view.players[1] = {"Biggles", 0xFF00FF00, -3, 4};
    EXPECT_EQ(view.playerName(1), "Biggles");
    EXPECT_EQ(view.playerColour(1), 0xFF00FF00u);
    EXPECT_EQ(view.playerRank(1), 4);
    view.setPlayerScore(1, 0);
    EXPECT_EQ(view.players[1].score, 0);
    EXPECT_EQ(view.playerName(9), "");
    view.setPlayerScore(-1, 5);  // ignored

    EXPECT_FALSE(view.actionHeld(9)) << "no query: nothing is held";
    // The query, the sender and the timer sink are optional callbacks. The view checks for an
    // empty one before calling, and passes the callback's answer on.
    view.actionHeldQuery = [](int action) { return action == 9; };
    EXPECT_TRUE(view.actionHeld(9));
    EXPECT_FALSE(view.actionHeld(10));

    net::AvatarLineMsg line;
    EXPECT_FALSE(view.sendToPlayers(line)) << "no sender: nothing is sent";
    int sent = 0;
    view.sender = [&](const net::NetMessage&) { return ++sent > 0; };
    EXPECT_TRUE(view.sendToPlayers(line));
    EXPECT_EQ(sent, 1);

    // The timer goes two ways: the sink is told, and the value is kept so that matchState()
    // reports it too.
    int told = -1;
    view.viewTextTimerSink = [&](int ms) { told = ms; };
    view.setViewTextTimer(3000);
    EXPECT_EQ(told, 3000);
    EXPECT_EQ(view.matchState().viewTextTimerMs, 3000);
}

TEST(OwnAvatarLoaderTest, ReadsTheUsersAvatarFileElseTheDefaultPicture) {
    imagetest::DeviceFixture gpu;
    testsupport::TempFolder settings;
    // The folders are kept apart: the default picture exists in pics alone and the user's file in
    // settings alone, so the colour read back tells which one was loaded.
    testsupport::TempFolder pics;
    const auto tga = imagefixtures::tgaRaw(d3dx::ArgbImage(64, 64, 0xFFC08020u), 32, imagefixtures::Origin::TopLeft);
    pics.write("avatarDefault.tga", std::string(tga.begin(), tga.end()));
    // The loader is made before avatar.qxi exists and still finds it on the second call, so it
    // looks for the file at each load and not once at creation.
    const auto load = game::ownAvatarLoader(gpu.context, settings.path());

    std::unique_ptr<image::Texture> avatar;
    ASSERT_EQ(load(sys::ContentFolder(pics.path()), avatar), S_OK);
    EXPECT_EQ(imagetest::pixelsOf(*avatar).front(), 0xFFC08020u);

    const std::vector<std::uint8_t> qxi = image::encodeQxi(d3dx::ArgbImage(64, 64, 0xFF2080C0u));
    settings.write("avatar.qxi", std::string(qxi.begin(), qxi.end()));
    ASSERT_EQ(load(sys::ContentFolder(pics.path()), avatar), S_OK);
    EXPECT_EQ(imagetest::pixelsOf(*avatar).front(), 0xFF2080C0u);
}

// The display's load context over a flight screen of the program: the program's
// services, the flight screen's gauges loaded and released by the display's own steps,
// and the own avatar read from the avatar file.
class FlightHudLoadContextTest : public flighttest::FlightRig {};

TEST_F(FlightHudLoadContextTest, LoadsAndReleasesTheFlightScreenAndReadsTheOwnAvatar) {
    // Set before the context is built, because it takes its volumes from these global settings.
    // The two values differ so that a mix-up of effects and music would show.
    app::globalSettings().soundFxVolume = 40;
    app::globalSettings().musicVolume = 70;
    testsupport::TempFolder settings;
    const std::vector<std::uint8_t> qxi = image::encodeQxi(d3dx::ArgbImage(64, 64, 0xFF2080C0u));
    settings.write("avatar.qxi", std::string(qxi.begin(), qxi.end()));
    flighttest::RecordingFlight flight(pulses);
    // Counts the calls, to show that the world is loaded by the context's step and not while the
    // context is being built.
    int worldLoads = 0;
    const game::HudLoadContext c = game::flightHudLoadContext(
        flight, "Meadow", [&] { return ++worldLoads > 0 ? S_OK : E_FAIL; }, settings.path());

    EXPECT_EQ(c.renderer, &renderer);
    EXPECT_EQ(c.input, input.get());
    EXPECT_EQ(c.startFolder.path(), start.path());
    EXPECT_EQ(c.landscapeName, "Meadow");
    EXPECT_EQ(c.sound.system, &soundSystem);
    EXPECT_TRUE(c.sound.soundOn);
    EXPECT_EQ(c.effectsVolume, 40);
    EXPECT_EQ(c.musicVolume, 70);

    ASSERT_EQ(c.loadFlightScreen(), S_OK);
    // The context points at the flight screen's own picture set and holds no copy. That is why the
    // release further down shows through the same pointer as a null needle.
    ASSERT_EQ(c.flightPictures, &flight.flightPictures());
    EXPECT_NE(c.flightPictures->needleRpm, nullptr);
    EXPECT_NE(c.flightPictures->black, nullptr);
    ASSERT_EQ(c.loadWorldAndPlayers(), S_OK);
    EXPECT_EQ(worldLoads, 1);

    ASSERT_TRUE(c.loadOwnAvatar);
    std::unique_ptr<image::Texture> avatar;
    // The folder passed in is the one for the default picture, but the file in settings takes
    // precedence.
    ASSERT_EQ(c.loadOwnAvatar(sys::ContentFolder(start.path() / "pics"), avatar), S_OK);
    ASSERT_NE(avatar, nullptr);
    EXPECT_EQ(imagetest::pixelsOf(*avatar).front(), 0xFF2080C0u) << "the user's own picture";

    c.releaseFlightScreen();
    EXPECT_EQ(c.flightPictures->needleRpm, nullptr) << "the flight screen's pictures went with its release";
}

}  // namespace
