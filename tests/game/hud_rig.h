/*
 * Lets a test load the display, choose what the match answers, and read back what was drawn,
 * flagged or sent. HudRig's constructor starts the services, writes the files and places two
 * aircraft, but the display loads nothing until load() hands it loadContext(). From then on the
 * display asks StubMatch for facts and writes marks, scores, the timer and messages back into its
 * public fields. The context's load and release steps add a line to events, so their order can be
 * checked, and firstColour reads the vertex colour out of a recorded draw.
 */
#pragma once
// The head-up display on the recording device over a stub match: an 800 x 600 renderer
// with a box-glyph default font, a start folder holding every picture, sound and the
// map the display loads (small pictures, each its own colour), the null audio device,
// and a match view whose every answer a test sets. The camera looks from the origin
// along +z, so an aircraft at positive z stands in front of it.

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/gui/screen_vertex.h"
#include "engine/gui/texture_font.h"
#include "engine/image/image_loader.h"
#include "engine/sound/qxw_file.h"
#include "engine/sound/sound_system.h"
#include "engine/sound/wave_file.h"
#include "game/head_up_display.h"
#include "platform/audio/null_audio_device.h"
#include "platform/gfx/recording_device.h"
#include "platform/input/scripted_input_backend.h"
#include "platform/window/window.h"
#include "tests/support/recording_renderer.h"
#include "tests/support/temp_folder.h"

namespace hudtest {

inline constexpr int kW = 800;
inline constexpr int kH = 600;

// Fields serve both ways: a test sets answers in them and reads there what the display wrote.
// Nothing is derived, so edge, outside and extent do not follow from where the crafts stand, and a
// test has to set them to agree if it needs that.
class StubMatch : public game::HudMatchView {
public:
    StubMatch() {
        for (int i = 0; i < game::kHudSlots; ++i) names[static_cast<std::size_t>(i)] = "Pilot" + std::to_string(i);
    }

    [[nodiscard]] game::HudMatchState matchState() const override { return state; }
    // The view points into names, so it is valid only until that name is changed.
    [[nodiscard]] std::string_view playerName(int slot) const override { return names.at(index(slot)); }
    [[nodiscard]] std::uint32_t playerColour(int slot) const override { return colours.at(index(slot)); }
    [[nodiscard]] std::int32_t playerScore(int slot) const override { return scores.at(index(slot)); }
    void setPlayerScore(int slot, std::int32_t score) override { scores.at(index(slot)) = score; }
    [[nodiscard]] int playerRank(int slot) const override { return ranks.at(index(slot)); }
    [[nodiscard]] bool craft(int slot, game::HudCraft& out) const override {
        // The range test comes first because the subscript after it is unchecked. On false, out is
        // left as it was.
        if (slot < 0 || slot >= game::kHudSlots || !crafts[index(slot)]) return false;
        out = *crafts[index(slot)];
        return true;
    }
    void setCrownAndSpoon(int slot, bool crown, bool spoon) override {
        crownFlags.at(index(slot)) = crown;
        spoonFlags.at(index(slot)) = spoon;
    }
    // Returns the old flag and clears it in one step, so a warning that a test sets once is
    // reported once.
    [[nodiscard]] bool takeIncomingMissile(int slot) override { return std::exchange(incoming.at(index(slot)), false); }
    [[nodiscard]] bool takeLockOn(int slot) override { return std::exchange(lockOn.at(index(slot)), false); }
    // This answer, like edgeDistance and outOfRange, ignores the slot: one value serves all
    // players.
    [[nodiscard]] int missileTargetSlot(int) const override { return target; }
    [[nodiscard]] float edgeDistance(int) const override { return edge; }
    [[nodiscard]] bool outOfRange(int) const override { return outside; }
    void missilesInFlight(std::vector<d3dx::Vector3>& out) const override {
        // Appends without clearing, so the caller has to start with an empty list.
        out.insert(out.end(), missiles.begin(), missiles.end());
    }
    [[nodiscard]] d3dx::Matrix localCameraView() const override { return camera; }
    [[nodiscard]] game::GroundExtent groundExtent() const override { return extent; }
    [[nodiscard]] bool actionHeld(int action) const override { return held.contains(action); }
    void setViewTextTimer(int timerMs) override { state.viewTextTimerMs = timerMs; }
    bool sendToPlayers(const net::NetMessage& message) override {
        std::array<std::uint8_t, net::kEncodeBytes> bytes{};
        EXPECT_TRUE(message.write(bytes));
        // The buffer has the maximum size, and only the message's own size() bytes are kept. The
        // copy is stored before onSend is asked, so a message that onSend refuses still appears in
        // sent.
        sent.emplace_back(bytes.begin(), bytes.begin() + message.size());
        return onSend ? onSend(message) : true;
    }

    // An aircraft in level flight at `position`, full of fuel and ammunition.
    void placeCraft(int slot, d3dx::Vector3 position) {
        game::HudCraft c;
        c.rootWorld = d3dx::matrixTranslation(position.x, position.y, position.z);
        // Both poses start equal. A test that needs them to differ changes one through craftOf().
        c.displayPose = c.rootWorld;
        c.tankFillPercent = 100;
        c.ammoPercent = 100;
        c.mountedPercent = 100;
        c.mountedCount = 2;
        crafts.at(index(slot)) = c;
    }
    // placeCraft must have filled the slot first: the optional is dereferenced without a check.
    game::HudCraft& craftOf(int slot) { return *crafts.at(index(slot)); }

    game::HudMatchState state;
    std::array<std::string, game::kHudSlots> names;
    // The colours differ, so something drawn in a player's colour can be traced to its slot.
    std::array<std::uint32_t, game::kHudSlots> colours{0xFFFF0000, 0xFF00FF00, 0xFF0000FF,
                                                       0xFFFFFF00, 0xFFFF7700, 0xFF00FFFF};
    std::array<std::int32_t, game::kHudSlots> scores{};
    std::array<int, game::kHudSlots> ranks{};
    std::array<std::optional<game::HudCraft>, game::kHudSlots> crafts;
    std::array<bool, game::kHudSlots> crownFlags{};
    std::array<bool, game::kHudSlots> spoonFlags{};
    std::array<bool, game::kHudSlots> incoming{};
    std::array<bool, game::kHudSlots> lockOn{};
    int target = -1;
    // By default the player is well inside the field, so no range warning arises unless a test
    // asks for one.
    float edge = 1000.0f;
    bool outside = false;
    std::vector<d3dx::Vector3> missiles;
    d3dx::Matrix camera = d3dx::matrixIdentity();
    game::GroundExtent extent{-1000.0f, -1000.0f, 2000.0f, 2000.0f};
    std::set<int> held;
    std::vector<std::vector<std::uint8_t>> sent;
    std::function<bool(const net::NetMessage&)> onSend;

private:
    // A negative slot becomes a huge index, which at() rejects with an exception, so a wrong slot
    // from the display fails the test instead of reading a neighbour.
    static std::size_t index(int slot) { return static_cast<std::size_t>(slot); }
};

// A 32-bit uncompressed TGA, top row first, every pixel `argb`.
inline std::string tgaFile(int w, int h, std::uint32_t argb) {
    // The header is 18 bytes. Zero in the fields not set below means no id text and no colour map.
    std::string f(18, '\0');
    // Type 2 is uncompressed true colour.
    f[2] = 2;
    // Sizes are 16 bits, low byte first: a width of 300 would be stored as 0x2C, 0x01.
    f[12] = static_cast<char>(w & 0xFF);
    f[13] = static_cast<char>(w >> 8);
    f[14] = static_cast<char>(h & 0xFF);
    f[15] = static_cast<char>(h >> 8);
    f[16] = 32;
    // Eight alpha bits, plus the bit that puts the origin at the top left. Without that bit the
    // rows would be read bottom up.
    f[17] = 0x28;
    for (int i = 0; i < w * h; ++i) {
        // The byte order is blue, green, red, alpha: 0xFF00AA00 becomes 00 AA 00 FF.
        f += static_cast<char>(argb & 0xFF);
        f += static_cast<char>((argb >> 8) & 0xFF);
        f += static_cast<char>((argb >> 16) & 0xFF);
        f += static_cast<char>(argb >> 24);
    }
    return f;
}

// A 64 x 64 avatar whose every pixel differs: its lines show where they land.
inline std::string avatarFile(std::uint32_t seed) {
    std::string f = tgaFile(64, 64, 0);
    for (int i = 0; i < 64 * 64; ++i) {
        // The factor 40503 is odd, so modulo 2^24 the 4096 pixels get different colours. The seed
        // shifts the whole pattern, and alpha is always full. Unsigned overflow wraps, which does
        // no harm here.
        const std::uint32_t p = 0xFF000000u | ((seed * 2654435761u + static_cast<std::uint32_t>(i) * 40503u) & 0xFFFFFF);
        // Skips the header and writes the low byte first, the same order tgaFile uses.
        for (int b = 0; b < 4; ++b) f[18 + 4 * static_cast<std::size_t>(i) + b] = static_cast<char>(p >> (8 * b));
    }
    return f;
}

inline std::string soundFile() {
    sound::SoundData s;
    s.format = audio::pcmFormat(1, 16, 22050);
    // 2205 samples of two bytes each, a tenth of a second at 22050 Hz.
    s.samples.assign(2205 * 2, 0x10);
    const std::vector<std::uint8_t> bytes = sound::encodeWave(s);
    return {bytes.begin(), bytes.end()};
}

class HudRig : public ::testing::Test {
public:
    // The last four belong to the flight screen and are loaded by the loadFlightScreen step in
    // loadContext(). They sit in the same pics folder as the others.
    static constexpr const char* kPictures[] = {
        "redArrow.tga",         "dashBoard.tga",       "crown.tga",        "spoon.tga",       "crownGlow.tga",
        "spoonGlow.tga",        "radarBlipAir.tga",    "radarBlipGround.tga", "fuellight.tga",  "missilelight.tga",
        "lockonlight.tga",      "ammoBar.bmp",         "bulletTarget.tga", "missileTarget.tga", "black.tga",
        "needleRPM.tga",        "needlePitch.tga",     "needleRoll.tga"};

    HudRig() : window(kW, kH), renderer(&window), soundSystem(std::make_unique<audio::NullAudioDevice>()) {
        // Registered before the renderer starts, so that text uses glyphs from the null rasterizer
        // and needs no installed font.
        renderer.setDefaultFontFactory([](gfx::Device& device, int heightPt, Status& result) {
            auto font = std::make_unique<gui::TextureFont>(
                "Verdana", heightPt, 0u, gui::RasterizerFactory([](const fonts::FaceRequest& r, Status* s) {
                    *s = S_OK;
                    return fonts::createNullRasterizer(r);
                }));
            // The outcome of the device setup travels through result, while the font is returned
            // either way.
            result = font->initDeviceObjects(device);
            return std::unique_ptr<render::Font>(std::move(font));
        });
        testsupport::startRecordingRenderer(renderer, testsupport::recordingSystemWithMode(kW, kH));
        // Has to follow the renderer's start, because it writes to the device directly.
        placeCamera();
        auto backend = std::make_unique<input::ScriptedInputBackend>();
        input = std::make_unique<input::InputEngine>(std::move(backend));
        EXPECT_EQ(soundSystem.initSoundSystem(), S_OK);
        std::uint32_t colour = 0xFF102030;
        for (const char* name : kPictures) {
            start.write(std::string("pics/") + name, tgaFile(2, 2, colour));
            // Moves red, green and blue by 1, 2 and 3: the first picture is 0xFF102030, the second
            // 0xFF112233. Over the 18 pictures no channel overflows into the next.
            colour += 0x00010203;
        }
        start.write("pics/avatarDefault.tga", avatarFile(0));
        // The folder name has to match landscapeName in loadContext(), or the map is not found.
        start.write("landscapes/3d/Meadow/map.tga", tgaFile(4, 4, 0xFF00AA00));
        for (const char* name : {"airhorn.wav", "missileWarningSound.wav", "lockonWarningSound.wav",
                                 "lowFuelWarningSound.wav", "winSound.wav", "avgSound.wav", "spoonSound.wav",
                                 "alarm.wav"}) {
            start.write(std::string("sounds/") + name, soundFile());
        }
        sound::SoundData end;
        end.format = audio::pcmFormat(1, 16, 22050);
        // 400 zero bytes are 200 samples of silence, enough for a valid file.
        end.samples.assign(400, 0);
        const std::vector<std::uint8_t> qxw = sound::encodeQxw(end);
        start.write("sounds/endscene.qxw", std::string(qxw.begin(), qxw.end()));
        match.state.playerCount = 2;
        // Slot 0 stands straight ahead and slot 1 to the right and further off. The remaining
        // slots have no craft, in line with the player count of 2.
        match.placeCraft(0, {0, 0, 100});
        match.placeCraft(1, {50, 0, 300});
    }

    [[nodiscard]] gfx::RecordingDevice& device() const { return testsupport::recordingDevice(renderer); }

    // The camera at the origin looking along +z, a quarter-turn field, the full viewport.
    void placeCamera() {
        gfx::Device& d = *renderer.device();
        EXPECT_EQ(d.setTransform(gfx::TransformState::View, d3dx::matrixLookAtLH({0, 0, 0}, {0, 0, 1}, {0, 1, 0})),
                  S_OK);
        // The aspect matches 800 x 600, and the far plane at 5000 leaves both crafts, at 100 and
        // 300, well within view.
        EXPECT_EQ(d.setTransform(gfx::TransformState::Projection,
                                 d3dx::matrixPerspectiveFovLH(3.14159265f / 4, 4.0f / 3.0f, 1, 5000)),
                  S_OK);
        EXPECT_EQ(d.setViewport(gfx::Viewport{0, 0, kW, kH, 0, 1}), S_OK);
    }

    // The steps capture this, so the context must not be used after the rig is gone.
    [[nodiscard]] game::HudLoadContext loadContext() {
        game::HudLoadContext c;
        c.renderer = &renderer;
        c.input = input.get();
        c.startFolder = sys::ContentFolder(start.path());
        c.landscapeName = "Meadow";
        c.sound = {&soundSystem, true, sys::ContentFolder(start.path() / "sounds")};
        c.effectsVolume = 80;
        c.musicVolume = 60;
        // Passed as a pointer because the set is still empty here: loadFlightScreen fills it and
        // releaseFlightScreen empties it again.
        c.flightPictures = &flight;
        c.loadFlightScreen = [this] {
            events.emplace_back("flight screen");
            const sys::ContentFolder pics(start.path() / "pics");
            const image::DeviceContext dc = renderer.deviceContext();
            for (auto& [owned, name] : {std::pair{&black, "black.tga"}, {&needleRpm, "needleRPM.tga"},
                                        {&needlePitch, "needlePitch.tga"}, {&needleRoll, "needleRoll.tga"}}) {
                // The first picture that fails ends the step with its status, and flight keeps its
                // former contents.
                if (const Status s = image::loadTexture(*owned, dc, pics, name); s != S_OK) return s;
            }
            flight = {black.get(), needleRpm.get(), needlePitch.get(), needleRoll.get()};
            return S_OK;
        };
        c.releaseFlightScreen = [this] {
            // A dashboard that still exists means the display has not yet dropped its own
            // elements, so the recorded text tells which of the two went first.
            events.push_back(hud.elements().dashboard ? "flight released before the display"
                                                      : "flight released after the display");
            // Cleared before the textures are freed, so that flight does not hold pointers to
            // destroyed pictures.
            flight = {};
            black.reset();
            needleRpm.reset();
            needlePitch.reset();
            needleRoll.reset();
        };
        c.loadWorldAndPlayers = [this] {
            events.emplace_back("world and players");
            // Read when the step runs, so a test can set worldResult to a failure before loading
            // and follow the error path.
            return worldResult;
        };
        return c;
    }
    // A failed ASSERT leaves only this function, and the calling test carries on with a display
    // that is not loaded.
    void load() { ASSERT_EQ(hud.loadHud(loadContext()), S_OK); }

    // Declaration order matters here: the renderer takes the window's address, so the window is
    // built first and destroyed last.
    window::NullWindow window;
    render::Renderer renderer;
    std::unique_ptr<input::InputEngine> input;
    sound::SoundSystem soundSystem;
    testsupport::TempFolder start;
    StubMatch match;
    game::FlightPictures flight;
    // These own the textures, while flight only borrows them.
    std::unique_ptr<image::Texture> black, needleRpm, needlePitch, needleRoll;
    std::vector<std::string> events;
    Status worldResult = S_OK;
    // Declared last so that it is destroyed first, while the match, the pictures and the services
    // it was given still exist.
    game::HeadUpDisplay hud{match};
};

// One captured draw, named by the picture it drew and the colour of its first vertex.
inline std::uint32_t firstColour(const gfx::RecordedDraw& d) {
    // An indexed draw begins at the vertex its first index names, which need not be vertex 0.
    std::size_t vertex = d.indices.empty() ? 0 : d.indices.front();
    std::uint32_t c = 0;
    const std::size_t at = vertex * d.stride + offsetof(gui::ScreenVertex, colour);
    // Returns 0 if the recorded data ends before the colour. The copy by bytes avoids a misaligned
    // read from the raw vertex data.
    if (at + 4 <= d.vertices.size()) std::memcpy(&c, d.vertices.data() + at, 4);
    return c;
}

}  // namespace hudtest
