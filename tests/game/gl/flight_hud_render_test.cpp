// The flight drawn for real on llvmpipe from the data folder: the flight screen loads its
// gauges and a generated landscape into a physics scene, three generated aircraft stand
// at their start points, the cameras follow them, the world is drawn from slot 0's
// camera in each mode and the head-up display over it, fed by the flight through its
// view of the physics scene. Every frame is saved as a PNG beside the test's output and
// checked against the same frame drawn without the display.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/bitmap_fonts.h"
#include "app/screen.h"
#include "app/services.h"
#include "app/settings.h"
#include "app/startup_data.h"
#include "engine/gui/texture_font.h"
#include "engine/input/input_engine.h"
#include "engine/sys/dir_listing.h"
#include "flight/aircraft/aircraft_loader.h"
#include "game/camera_views.h"
#include "game/flight_screen.h"
#include "game/head_up_display.h"
#include "game/hud_flight_view.h"
#include "game/physics_flight_world.h"
#include "platform/d3dx/image_encode.h"
#include "platform/input/scripted_input_backend.h"
#include "platform/ppm/pulse_device.h"
#include "tests/support/headless_gl.h"
#include "tests/support/temp_folder.h"
#include "tests/world/shadow_gl/gl_frame_rig.h"

namespace {

namespace fs = std::filesystem;
using testsupport::channel;

constexpr std::uint32_t kWidth = 640;
constexpr std::uint32_t kHeight = 480;
constexpr const char* kLandscape = "Greenvale";
constexpr const char* kAircraft = "Cessna";
constexpr int kPlayers = 3;
// The slot colours: a tag's glyphs are drawn in these.
constexpr std::array<std::uint32_t, kPlayers> kColours{0xFFFF2020u, 0xFF20FF20u, 0xFF2020FFu};
constexpr std::array<std::int32_t, kPlayers> kScores{30, 20, 10};
// A pixel counts as changed between two frames beyond this on some channel.
constexpr int kChangeThreshold = 12;

using Pixels = std::vector<std::uint32_t>;

fs::path dataRoot() {
    const char* data = std::getenv("QX_DATA_DIR");
    return data != nullptr ? fs::path(data) : fs::path();
}

bool changed(std::uint32_t a, std::uint32_t b) {
    for (const int shift : {16, 8, 0}) {
        if (std::abs(channel(a, shift) - channel(b, shift)) > kChangeThreshold) return true;
    }
    return false;
}

// A rectangle in back-buffer fractions, clipped to the screen when counted.
struct Box {
    float x0, y0, x1, y1;
};

template <typename Test>
int countIn(const Box& box, Test test) {
    const auto px = [](float f, std::uint32_t size) {
        return std::clamp(static_cast<int>(f * static_cast<float>(size)), 0, static_cast<int>(size));
    };
    int n = 0;
    for (int y = px(box.y0, kHeight); y < px(box.y1, kHeight); ++y) {
        for (int x = px(box.x0, kWidth); x < px(box.x1, kWidth); ++x) {
            if (test(static_cast<std::size_t>(y) * kWidth + static_cast<std::size_t>(x))) ++n;
        }
    }
    return n;
}

int areaOf(const Box& box) {
    return countIn(box, [](std::size_t) { return true; });
}

int changedIn(const Pixels& a, const Pixels& b, const Box& box) {
    return countIn(box, [&](std::size_t i) { return changed(a[i], b[i]); });
}

// A pixel of the slot's tag colour: its own channel bright, the other two dark.
bool ofColour(std::uint32_t pixel, std::uint32_t colour) {
    for (const int shift : {16, 8, 0}) {
        const bool bright = channel(colour, shift) > 128;
        if (bright ? channel(pixel, shift) < 170 : channel(pixel, shift) > 110) return false;
    }
    return true;
}

void savePng(const Pixels& pixels, const std::string& name) {
    d3dx::ArgbImage image(static_cast<int>(kWidth), static_cast<int>(kHeight));
    image.pixels = pixels;
    for (auto& p : image.pixels) p |= 0xFF000000u;
    const fs::path file = fs::current_path() / name;
    const std::vector<std::uint8_t> png = d3dx::encodePng(image);
    ASSERT_FALSE(png.empty());
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(png.data()),
                                                static_cast<std::streamsize>(png.size()));
    std::printf("frame: %s\n", file.string().c_str());
}

class FlightHudRender : public ::testing::Test {
protected:
    FlightHudRender() : rig(kWidth, kHeight) {}

    void SetUp() override {
        ASSERT_TRUE(rig.ready()) << "no GL device";
        ASSERT_FALSE(dataRoot().empty()) << "QX_DATA_DIR does not name the data folder";
        data = sys::ContentFolder(dataRoot());
        rig.renderer->setDefaultFontFactory(gui::makeDefaultTextureFont);
        app::loadBitmapFonts(*rig.renderer, data);

        app::globalSettings() = app::Settings{};
        app::Settings& s = app::globalSettings();
        s.windowed = true;
        s.soundOn = false;
        s.envMapping = envMapping;
        auto backend = std::make_unique<input::ScriptedInputBackend>();
        input = std::make_unique<input::InputEngine>(std::move(backend));
        ASSERT_EQ(input->createKeyboard(), S_OK);
        app::services().input = input.get();
        app::screenEnvironment().renderer = [this] { return rig.renderer.get(); };
        app::screenEnvironment().startFolder = data;
        std::vector<std::string> names = sys::listSubfolders(data.subfolder("landscapes").subfolder("3d").path());
        std::sort(names.begin(), names.end());
        const auto at = std::find(names.begin(), names.end(), kLandscape);
        ASSERT_NE(at, names.end()) << "the data folder has no " << kLandscape;
        app::startupData().landscapeNames = names;

        flight = std::make_unique<game::FlightScreen>(pulses);
        flight->setLandscapeIndex(static_cast<std::int32_t>(at - names.begin()));
        flight->setWorldMaker(game::physicsWorldMaker(rig.renderer->deviceContext(), *rig.states, data));
        hud = std::make_unique<game::HeadUpDisplay>(view);
        // The players are known before the display loads: it makes their score table.
        view.state.playerCount = kPlayers;
        for (int i = 0; i < kPlayers; ++i) {
            view.players[static_cast<std::size_t>(i)] = {std::array{"Ace", "Biggles", "Cirrus"}[static_cast<std::size_t>(i)],
                                                         kColours[static_cast<std::size_t>(i)],
                                                         kScores[static_cast<std::size_t>(i)], i};
        }
        ASSERT_EQ(hud->loadHud(loadContext()), S_OK);
        ASSERT_NE(scene(), nullptr);
        startMatchState();
        // Two seconds of flight: the aircraft settle on the runway and the chase camera
        // swings in from 50 m behind.
        for (int i = 0; i < 100; ++i) {
            flight->flightWorld()->physicsStep(game::kWorldStepS);
            flight->flightWorld()->updateCameras();
        }
    }

    void TearDown() override {
        view.setScene(nullptr);
        hud.reset();
        flight.reset();
        app::services().input = nullptr;
        app::screenEnvironment() = app::ScreenEnvironment{};
        app::startupData().landscapeNames.clear();
        app::globalSettings() = app::Settings{};
    }

    // The display's load over the flight screen, with its world and three aircraft of the
    // models folder placed at their starts.
    game::HudLoadContext loadContext() {
        return game::flightHudLoadContext(*flight, kLandscape, [this] { return loadWorldAndPlayers(); },
                                          settingsFolder.path());
    }

    Status loadWorldAndPlayers() {
        if (const Status s = flight->loadWorld(); s != S_OK) return s;
        auto* world = dynamic_cast<game::PhysicsFlightWorld*>(flight->flightWorld());
        if (world == nullptr) return E_FAIL;
        flight::PhysicsScene& physics = world->physics();
        // The own aircraft third in the row, the others ahead of it and to its left,
        // where the chase camera sees all three apart.
        physics.startIndex[0] = 2;
        physics.startIndex[1] = 3;
        physics.startIndex[2] = 5;
        const flight::AircraftAssets assets{data.subfolder("models"), rig.renderer->device(), &physics.textureSource(),
                                            nullptr};
        for (int i = 0; i < kPlayers; ++i) {
            flight::Aircraft* craft = physics.addAircraft();
            std::string error;
            if (craft == nullptr || flight::loadAircraft(*craft, kAircraft, assets, error) != 0) {
                ADD_FAILURE() << kAircraft << ": " << error;
                return E_FAIL;
            }
            craft->moveCraft({});
            craft->aircraftPostStep();
            craft->craftBounds();
            craft->addCraftToScene(physics);
        }
        physics.restartCrafts();
        physics.updateCameras();
        view.setScene(&physics);
        return S_OK;
    }

    // A running match a minute in: two chat lines and 30 s left.
    void startMatchState() {
        view.state.matchClockMs = 60000;
        view.state.hudFade = game::hudFadeAlpha(view.state.matchClockMs);
        view.state.frameTimeMs = 20;
        hud->addChatLine("ready when you are", 1);
        hud->addChatLine("tally ho", 2);
        hud->showTimeLeft(30000);
    }

    [[nodiscard]] flight::PhysicsScene* scene() const { return view.physicsScene(); }

    // The world from slot 0's camera in `mode`, as a match frame draws it, with or without
    // the display over it; the back buffer read back.
    Pixels frame(int mode, bool withHud, bool withReflection = false) {
        flight::PhysicsScene& physics = *scene();
        physics.playerCameras[0].cameraMode = mode;
        flight->setCameraView(mode, false);
        EXPECT_EQ(rig.states->setProjection(flight->projection()), S_OK);
        std::array<flight::CraftDisplayPose, kPlayers> poses{};
        for (int i = 0; i < kPlayers; ++i) poses[static_cast<std::size_t>(i)].pose = physics.aircraft(i)->rootBody()->bodyMatrix;
        physics.applyDisplayPoses(poses);
        if (withReflection) {
            EXPECT_EQ(physics.renderCraftReflection(*rig.layer, 0), S_OK);
        }
        EXPECT_EQ(rig.renderer->clearTargetDepth(0xFF000000u, 1.0f), S_OK);
        EXPECT_EQ(rig.states->beginScene(), S_OK);
        const game::CameraView v = game::runningView(physics.playerCameras[0], 0, 0);
        physics.renderView(*rig.layer, v.view, v.eye, v.target, v.direction);
        EXPECT_EQ(rig.states->endScene(), S_OK);
        physics.restoreSimulatedPoses(poses, 0);
        if (withHud) {
            view.setDisplayPoses(poses);
            hud->drawHud();
            view.setDisplayPoses({});
        }
        return rig.pixels();
    }

    int envMapping = 0;
    world::testrig::GlFrameRig rig;
    sys::ContentFolder data;
    testsupport::TempFolder settingsFolder;
    std::unique_ptr<input::InputEngine> input;
    ppm::RecordingPulseOpener pulses;
    std::unique_ptr<game::FlightScreen> flight;
    game::FlightHudView view;
    std::unique_ptr<game::HeadUpDisplay> hud;
};

TEST_F(FlightHudRender, TheChaseViewShowsTheDashboardTheTagsInTheirColoursAndTheCrownOverTheLeader) {
    const Pixels world = frame(flight::kChaseCamera, false);
    // The marks over the aircraft follow the holders the score table found in the frame
    // before: the display has run for a frame when this one is drawn.
    (void)frame(flight::kChaseCamera, true);
    const Pixels shown = frame(flight::kChaseCamera, true);
    savePng(shown, "flight_hud_chase.png");

    // The dashboard covers its rectangle.
    const Box dashboard{0.1f, 0.734f, 0.9f, 1.0f};
    EXPECT_GT(changedIn(world, shown, dashboard), areaOf(dashboard) / 2);

    // Every aircraft stands in front of the chase camera with its name over it in its colour.
    std::array<game::ScreenPoint, kPlayers> at{};
    for (int i = 0; i < kPlayers; ++i) {
        at[static_cast<std::size_t>(i)] = hud->projectCraft(i);
        const game::ScreenPoint p = at[static_cast<std::size_t>(i)];
        ASSERT_GT(p.depth, 0.0f) << "slot " << i;
        ASSERT_TRUE(p.x > 0.05f && p.x < 0.95f && p.y > 0.1f && p.y < 0.73f) << "slot " << i << " at " << p.x << ", " << p.y;
        const Box tag{p.x - 0.05f, p.y - 0.082f, p.x + 0.05f, p.y - 0.082f + 0.025f};
        const std::uint32_t colour = kColours[static_cast<std::size_t>(i)];
        const int before = countIn(tag, [&](std::size_t k) { return ofColour(world[k], colour); });
        const int after = countIn(tag, [&](std::size_t k) { return ofColour(shown[k], colour); });
        EXPECT_GT(after - before, 8) << "the tag of slot " << i << " in its colour";
    }
    // The crown over the leader (30) and the spoon over the last (10), both pulsing marks
    // 0.1 above the aircraft; nothing of the kind over the one between.
    const auto markBox = [](const game::ScreenPoint& p) {
        return Box{p.x - 0.015f, p.y - 0.115f, p.x + 0.015f, p.y - 0.09f};
    };
    EXPECT_EQ(hud->crownHolder(), 0);
    EXPECT_EQ(hud->spoonHolder(), 2);
    EXPECT_GT(changedIn(world, shown, markBox(at[0])), areaOf(markBox(at[0])) / 3) << "the crown";
    EXPECT_GT(changedIn(world, shown, markBox(at[2])), areaOf(markBox(at[2])) / 4) << "the spoon";
    EXPECT_TRUE(scene()->aircraft(0)->crown);
    EXPECT_TRUE(scene()->aircraft(2)->spoon);
    EXPECT_FALSE(scene()->aircraft(1)->crown || scene()->aircraft(1)->spoon);
}

TEST_F(FlightHudRender, EveryCameraModeShowsItsOwnViewUnderTheDisplay) {
    const std::array<const char*, world::kCameraModes> names{"ground", "stand", "chase", "cockpit"};
    std::array<Pixels, world::kCameraModes> worlds;
    for (int mode = 0; mode < static_cast<int>(world::kCameraModes); ++mode) {
        const auto m = static_cast<std::size_t>(mode);
        worlds[m] = frame(mode, false);
        const Pixels shown = frame(mode, true);
        savePng(shown, std::string("flight_hud_mode_") + names[m] + ".png");
        const Box dashboard{0.1f, 0.734f, 0.9f, 1.0f};
        EXPECT_GT(changedIn(worlds[m], shown, dashboard), areaOf(dashboard) / 2) << names[m];
        // The world above the dashboard is drawn: sky and ground, not one colour.
        const Box above{0.0f, 0.0f, 1.0f, 0.7f};
        const std::uint32_t first = worlds[m][0];
        EXPECT_GT(countIn(above, [&](std::size_t k) { return changed(worlds[m][k], first); }), areaOf(above) / 10)
            << names[m];
    }
    const Box above{0.0f, 0.0f, 1.0f, 0.7f};
    for (std::size_t a = 0; a < worlds.size(); ++a) {
        for (std::size_t b = a + 1; b < worlds.size(); ++b) {
            EXPECT_GT(changedIn(worlds[a], worlds[b], above), areaOf(above) / 20) << names[a] << " vs " << names[b];
        }
    }
}

class FlightHudCubeRender : public FlightHudRender {
protected:
    FlightHudCubeRender() { envMapping = 2; }
};

// With cube environment mapping the own aircraft mirrors the landscape drawn around it:
// the same frame without the cube shows the aircraft otherwise, and its parts are drawn
// again after the cube's render left them out.
TEST_F(FlightHudCubeRender, TheOwnAircraftReflectsTheCubeDrawnAroundIt) {
    flight::PhysicsScene& physics = *scene();
    ASSERT_NE(physics.targets.cubeEnvironment, nullptr) << "no cube target on this device";
    const Pixels reflected = frame(flight::kChaseCamera, true, true);
    savePng(reflected, "flight_hud_cube_reflection.png");
    for (int i = 0; i < physics.aircraft(0)->partCount(); ++i) {
        EXPECT_FALSE(physics.aircraft(0)->getPart(i)->hidden) << "part " << i;
    }

    auto cube = std::move(physics.targets.cubeEnvironment);
    const Pixels plain = frame(flight::kChaseCamera, true);
    physics.targets.cubeEnvironment = std::move(cube);
    const game::ScreenPoint own = hud->projectCraft(0);
    ASSERT_GT(own.depth, 0.0f);
    const Box craft{own.x - 0.06f, own.y - 0.05f, own.x + 0.06f, own.y + 0.05f};
    EXPECT_GT(changedIn(plain, reflected, craft), 20) << "the reflection shows on the aircraft";
    // Away from the aircraft the frames agree.
    const Box sky{0.0f, 0.0f, 1.0f, 0.04f};
    EXPECT_LT(changedIn(plain, reflected, sky), areaOf(sky) / 50);
}

}  // namespace
