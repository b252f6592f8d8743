// One whole frame of the match's head-up display on the GL device at 1280 x 720
// (llvmpipe where there is no GPU), drawn from the data folder's pictures and fonts over
// a busy six-player match: tags, crown and spoon, six chat lines, radar blips, lit
// warnings, the range warning and the view name. A one-pixel read of the back buffer
// ends each frame, so the time includes the rasterising, not only the submission.
// Runs with a display or SDL_VIDEODRIVER=offscreen.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "app/bitmap_fonts.h"
#include "engine/gui/texture_font.h"
#include "engine/image/image_loader.h"
#include "engine/render/renderer.h"
#include "game/head_up_display.h"
#include "platform/gfx/gl/gl_system.h"
#include "platform/window/sdl_window.h"

namespace {

namespace fs = std::filesystem;

// Sets up a hidden window, a GL renderer and a loaded display once, then times frames of that
// display. BusyMatch stands in for the running match and answers the display from fixed data. Rig
// owns all the parts and takes them down in a set order, and build() fills it step by step,
// stopping at the first step that reports failure. WholeHudFrame then clears, draws, advances the
// timers and reads a pixel back in each timed iteration.
constexpr int kWidth = 1280;
constexpr int kHeight = 720;

// Six players spread ahead of a camera at the origin looking along +z, the own one in
// front, every warning of the display lit.
class BusyMatch : public game::HudMatchView {
public:
    BusyMatch() {
        for (int i = 0; i < game::kHudSlots; ++i) {
            game::HudCraft& c = crafts[static_cast<std::size_t>(i)];
            // Each craft is turned about its own origin first and moved second; the other order
            // would swing its position round the camera. Slot 0 stands at x -150, z 120 and slot 5
            // at x 150, z 320.
            c.rootWorld = d3dx::matrixRotationY(0.3f * static_cast<float>(i)) *
                          d3dx::matrixTranslation(-150.0f + 60.0f * static_cast<float>(i), 20.0f,
                                                  120.0f + 40.0f * static_cast<float>(i));
            c.displayPose = c.rootWorld;
            c.linearVelocity = {0.0f, 0.0f, 35.0f};
            c.engineRpmPercent = 80.0f;
            c.tankFillPercent = 15.0f;
            c.ammoPercent = 60;
            c.mountedPercent = 50;
            c.mountedCount = 1;
        }
        state.playerCount = game::kHudSlots;
        state.matchClockMs = 60000;
        state.hudFade = 255;
        state.frameTimeMs = 16;
        state.viewTextTimerMs = 1000;
        state.viewTextColour = 0x7F000000;
    }

    [[nodiscard]] game::HudMatchState matchState() const override { return state; }
    [[nodiscard]] std::string_view playerName(int slot) const override { return names[static_cast<std::size_t>(slot)]; }
    [[nodiscard]] std::uint32_t playerColour(int slot) const override { return colours[static_cast<std::size_t>(slot)]; }
    [[nodiscard]] std::int32_t playerScore(int slot) const override { return 10 * slot; }
    // The setters of this view drop what they are given, so the display cannot change the match
    // and the load stays the same over the whole run.
    void setPlayerScore(int, std::int32_t) override {}
    [[nodiscard]] int playerRank(int slot) const override { return slot; }
    [[nodiscard]] bool craft(int slot, game::HudCraft& out) const override {
        out = crafts[static_cast<std::size_t>(slot)];
        return true;
    }
    void setCrownAndSpoon(int, bool, bool) override {}
    // True at every call, not once per event, so the warning does not run out after the first
    // frame.
    [[nodiscard]] bool takeIncomingMissile(int) override { return true; }
    [[nodiscard]] bool takeLockOn(int) override { return true; }
    [[nodiscard]] int missileTargetSlot(int) const override { return 3; }
    [[nodiscard]] float edgeDistance(int) const override { return 20.0f; }
    [[nodiscard]] bool outOfRange(int) const override { return false; }
    // Appends to the caller's list and leaves what is already in it.
    void missilesInFlight(std::vector<d3dx::Vector3>& out) const override {
        out.push_back({10.0f, 30.0f, 200.0f});
        out.push_back({-40.0f, 25.0f, 260.0f});
    }
    [[nodiscard]] d3dx::Matrix localCameraView() const override { return d3dx::matrixIdentity(); }
    [[nodiscard]] game::GroundExtent groundExtent() const override { return {-2000.0f, -2000.0f, 4000.0f, 4000.0f}; }
    [[nodiscard]] bool actionHeld(int) const override { return false; }
    // Ignored, so matchState() goes on reporting 1000 ms however many frames are drawn.
    void setViewTextTimer(int) override {}
    bool sendToPlayers(const net::NetMessage&) override { return true; }

    game::HudMatchState state;
    std::array<game::HudCraft, game::kHudSlots> crafts{};
    std::array<std::string, game::kHudSlots> names{"Ace", "Biggles", "Cirrus", "Dart", "Eagle", "Falcon"};
    std::array<std::uint32_t, game::kHudSlots> colours{0xFFFF0000, 0xFF00FF00, 0xFF0000FF,
                                                       0xFFFFFF00, 0xFFFF7700, 0xFF00FFFF};
};

struct Rig {
    std::unique_ptr<window::SdlWindow> window;
    std::unique_ptr<render::Renderer> renderer;
    std::unique_ptr<image::Texture> black, rpm, pitch, roll;
    // Plain pointers to the four textures above, which own the pictures; filled only after all
    // four have loaded.
    game::FlightPictures flight;
    BusyMatch match;
    std::unique_ptr<game::HeadUpDisplay> hud;
    fs::path start;
    // Stays empty when the window cannot be made; the caller then supplies its own text.
    std::string error;

    // Users go before what they use: the display refers to the match and the pictures, the
    // textures come from the renderer's device, and the renderer was given the window. The folder
    // goes last, through the overload that reports an error instead of throwing from a destructor.
    // remove_all deletes the links themselves, not the data folder they lead to.
    ~Rig() {
        hud.reset();
        black.reset();
        rpm.reset();
        pitch.reset();
        roll.reset();
        renderer.reset();
        window.reset();
        std::error_code ec;
        if (!start.empty()) fs::remove_all(start, ec);
    }
};

// The data folder's pictures, fonts and music, and a landscape folder whose map is a
// stand-in until the landscapes bring their own.
fs::path startTree() {
    // The random suffix keeps runs at the same time out of each other's folder.
    const fs::path root = fs::temp_directory_path() / ("qx-hud-bench-" + std::to_string(std::random_device{}()));
    // Real folders, not links, so the map copied in below does not land in the data folder. This
    // also makes the root, which must exist before anything is linked into it.
    fs::create_directories(root / "landscapes" / "3d" / "Meadow");
    for (const char* folder : {"pics", "fonts", "music", "sounds"}) {
        fs::create_directory_symlink(fs::path(QX_DATA_DIR) / folder, root / folder);
    }
    fs::copy_file(fs::path(QX_DATA_DIR) / "pics" / "avatarDefault.tga", root / "landscapes" / "3d" / "Meadow" / "map.tga");
    return root;
}

bool build(Rig& r) {
    // The last 0 keeps a driver that the caller has already set in the environment.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    window::WindowPlacement placement;
    placement.width = kWidth;
    placement.height = kHeight;
    placement.hidden = true;
    r.window = window::SdlWindow::create("hud bench", placement);
    if (r.window == nullptr) return false;
    r.renderer = std::make_unique<render::Renderer>(r.window.get());
    r.renderer->setDefaultFontFactory(gui::makeDefaultTextureFont);
    if (r.renderer->createD3D(std::make_unique<gfx::gl::GlGraphicsSystem>()) != S_OK ||
        r.renderer->createDevice(false, 0, 0, true) != S_OK) {
        r.error = "no GL device";
        return false;
    }
    r.start = startTree();
    const sys::ContentFolder start(r.start);
    app::loadBitmapFonts(*r.renderer, start);
    gfx::Device& d = *r.renderer->device();
    (void)d.setTransform(gfx::TransformState::View, d3dx::matrixLookAtLH({0, 0, 0}, {0, 0, 1}, {0, 1, 0}));
    (void)d.setTransform(gfx::TransformState::Projection,
                         d3dx::matrixPerspectiveFovLH(3.14159265f / 4, static_cast<float>(kWidth) / kHeight, 1, 5000));

    game::HudLoadContext c;
    c.renderer = r.renderer.get();
    c.startFolder = start;
    c.landscapeName = "Meadow";
    c.flightPictures = &r.flight;
    // Holds its own copy of the start folder but only a reference to the Rig, which lives in the
    // caller and must outlast the display.
    c.loadFlightScreen = [&r, start] {
        const sys::ContentFolder pics = start.subfolder("pics");
        for (auto& [owned, name] : {std::pair{&r.black, "black.tga"}, {&r.rpm, "needleRPM.tga"},
                                    {&r.pitch, "needlePitch.tga"}, {&r.roll, "needleRoll.tga"}}) {
            // The first picture that fails ends the loading with its own status, and the flight
            // pictures are left unset.
            if (const Status s = image::loadTexture(*owned, r.renderer->deviceContext(), pics, name); s != S_OK) return s;
        }
        r.flight = {r.black.get(), r.rpm.get(), r.pitch.get(), r.roll.get()};
        return S_OK;
    };
    r.hud = std::make_unique<game::HeadUpDisplay>(r.match);
    if (r.hud->loadHud(c) != S_OK) {
        r.error = "the display does not load from " QX_DATA_DIR;
        return false;
    }
    for (int i = 0; i < 6; ++i) r.hud->addChatLine("good shot, see you at the next checkpoint", i);
    r.hud->showTimeLeft(245000);
    r.hud->viewNameStrip()->setText("Chase View");
    r.hud->drawScoreTable();  // the marks over the aircraft follow the table's last frame
    return true;
}

// Building, loading and filling the display happen before the loop and are not timed.
void WholeHudFrame(benchmark::State& state) {
    Rig r;
    if (!build(r)) {
        state.SkipWithError(r.error.empty() ? "no window" : r.error.c_str());
        return;
    }
    // Declared after the Rig, so it is released first, while the device it came from still exists.
    std::unique_ptr<gfx::Surface> back;
    if (r.renderer->device()->backBuffer(back) != S_OK) {
        state.SkipWithError("no back buffer");
        return;
    }
    const gfx::Rect corner{0, 0, 1, 1};
    for (auto _ : state) {
        (void)r.renderer->clearTargetDepth(0xFF6A8FB5, 1.0f);
        r.hud->drawHud();
        // The same 16 ms step that the match state reports as its frame time, so the display's
        // timers do not depend on how fast the frames are really drawn.
        r.hud->advanceHudTimers(16);
        gfx::LockedRect locked;
        // The pointer is valid only between lock and unlock, so the pixel is read in between, and
        // the unlock follows only a lock that worked.
        if (back->lockRect(locked, &corner) == S_OK) {
            benchmark::DoNotOptimize(*static_cast<const std::uint32_t*>(locked.bits));
            (void)back->unlockRect();
        }
    }
    // kIsRate divides the count by the measured time: 200 frames in 2 s show as 100.
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(WholeHudFrame)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
