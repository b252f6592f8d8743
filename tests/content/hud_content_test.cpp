// The head-up display's content in the data folder the build writes: its pictures and
// sounds load through the program's loaders under the names the display asks for, and
// the chat filter's list holds its words.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "engine/image/image_loader.h"
#include "engine/render/renderer.h"
#include "engine/sound/sound.h"
#include "engine/sound/sound_system.h"
#include "game/chat_filter.h"
#include "game/head_up_display.h"
#include "platform/audio/null_audio_device.h"
#include "platform/window/window.h"
#include "tests/support/recording_renderer.h"
#include "tests/support/temp_folder.h"

namespace {

// Takes the data folder from QX_DATA_DIR and passes its pictures, sounds and chat list through the
// program's own loaders. The fixture runs a renderer on a recording system and a sound system on a
// null audio device, so the files are read for real while nothing is shown or played. Most tests
// look at one kind of file; the last one links the folders into a temporary start folder and has
// HeadUpDisplay load, draw and release itself there. With the variable unset, dataFolder records a
// failure and returns an empty ContentFolder, and the calling test runs on.
sys::ContentFolder dataFolder() {
    const char* data = std::getenv("QX_DATA_DIR");
    if (data == nullptr) {
        ADD_FAILURE() << "QX_DATA_DIR does not name the data folder";
        return {};
    }
    return sys::ContentFolder(data);
}

// The display over the stand-in of a one-player match: enough to load it.
class OnePilot : public game::HudMatchView {
public:
    [[nodiscard]] game::HudMatchState matchState() const override { return {}; }
    // The literal lives as long as the program, so the returned view stays valid after the call.
    [[nodiscard]] std::string_view playerName(int) const override { return "Pilot"; }
    [[nodiscard]] std::uint32_t playerColour(int) const override { return 0xFFFF0000; }
    [[nodiscard]] std::int32_t playerScore(int) const override { return 0; }
    void setPlayerScore(int, std::int32_t) override {}
    [[nodiscard]] int playerRank(int) const override { return 0; }
    // Returning false leaves the HudCraft argument untouched, so this match has no craft in any
    // slot.
    [[nodiscard]] bool craft(int, game::HudCraft&) const override { return false; }
    void setCrownAndSpoon(int, bool, bool) override {}
    [[nodiscard]] bool takeIncomingMissile(int) override { return false; }
    [[nodiscard]] bool takeLockOn(int) override { return false; }
    [[nodiscard]] int missileTargetSlot(int) const override { return -1; }
    [[nodiscard]] float edgeDistance(int) const override { return game::kNoEdgeDistance; }
    [[nodiscard]] bool outOfRange(int) const override { return false; }
    void missilesInFlight(std::vector<d3dx::Vector3>&) const override {}
    [[nodiscard]] d3dx::Matrix localCameraView() const override { return d3dx::matrixIdentity(); }
    [[nodiscard]] game::GroundExtent groundExtent() const override { return {}; }
    [[nodiscard]] bool actionHeld(int) const override { return false; }
    void setViewTextTimer(int) override {}
    // Answers true although nothing is sent, so the display sees a successful send.
    bool sendToPlayers(const net::NetMessage&) override { return true; }
};

class HudContentTest : public ::testing::Test {
protected:
    // Members are built in the order of their declaration below: the window comes first because
    // the renderer takes its address, and for the same reason it is destroyed after the renderer.
    HudContentTest() : window(1024, 768), renderer(&window), sounds(std::make_unique<audio::NullAudioDevice>()) {
        testsupport::startRecordingRenderer(renderer, testsupport::recordingSystemWithMode(1024, 768));
        // EXPECT rather than ASSERT, because ASSERT returns from the function and a constructor
        // cannot use it.
        EXPECT_EQ(sounds.initSoundSystem(), S_OK);
    }

    window::NullWindow window;
    render::Renderer renderer;
    sound::SoundSystem sounds;
};

// EXPECT lets the loop go on after a failure, so one run names every picture that does not load.
TEST_F(HudContentTest, EveryPictureOfTheDisplayLoads) {
    const sys::ContentFolder pics = dataFolder().subfolder("pics");
    for (const char* name : {"redArrow.tga", "dashBoard.tga", "crown.tga", "spoon.tga", "crownGlow.tga", "spoonGlow.tga",
                             "radarBlipAir.tga", "radarBlipGround.tga", "fuellight.tga", "missilelight.tga",
                             "lockonlight.tga", "ammoBar.bmp", "bulletTarget.tga", "missileTarget.tga",
                             "needleRPM.tga", "needlePitch.tga", "needleRoll.tga", "avatarDefault.tga"}) {
        // A new owner for each name: the last picture is gone before the next load, so a leftover
        // texture cannot pass for the new one.
        std::unique_ptr<image::Texture> t;
        EXPECT_EQ(image::loadTexture(t, renderer.deviceContext(), pics, name), S_OK) << name;
    }
}

// Reads the TGA header byte by byte instead of using the image loader, so it checks the stored
// format and not what the loader makes of it.
TEST_F(HudContentTest, TheDefaultAvatarIsA64By64PictureWithAlpha) {
    std::vector<std::uint8_t> file;
    ASSERT_EQ(dataFolder().subfolder("pics").readFile("avatarDefault.tga", file), sys::NameError::None);
    // A TGA header is 18 bytes long. The lines below index up to byte 17, so a shorter file has to
    // end the test here.
    ASSERT_GE(file.size(), 18u);
    EXPECT_EQ(file[2], 2);                 // uncompressed true colour
    // Width and height are 16-bit values with the low byte first. The shift binds tighter than the
    // or: bytes 64 and 0 give 64 | (0 << 8) = 64.
    EXPECT_EQ(file[12] | file[13] << 8, 64);
    EXPECT_EQ(file[14] | file[15] << 8, 64);
    EXPECT_EQ(file[16], 32);               // bits per pixel
    // Only the low four bits count alpha bits; the mask drops the bits above them, which describe
    // the pixel order.
    EXPECT_EQ(file[17] & 0x0F, 8);         // alpha bits
    // 18 + 64 * 64 * 4 = 16402 bytes exactly, which leaves no room for an image ID, a colour map
    // or a footer.
    EXPECT_EQ(file.size(), 18u + 64u * 64u * 4u);
}

TEST_F(HudContentTest, EverySoundOfTheDisplayLoadsMono) {
    const sys::ContentFolder folder = dataFolder().subfolder("sounds");
    for (const char* name : {"airhorn.wav", "missileWarningSound.wav", "lockonWarningSound.wav",
                             "lowFuelWarningSound.wav", "winSound.wav", "avgSound.wav", "spoonSound.wav", "alarm.wav",
                             "endscene.qxw"}) {
        sound::Sound s;
        // ASSERT here and on the format, since the checks that follow dereference waveFormat().
        ASSERT_EQ(s.load(name, &sounds, folder), S_OK) << name;
        ASSERT_NE(s.waveFormat(), nullptr) << name;
        EXPECT_EQ(s.waveFormat()->channels, 1) << name;
        EXPECT_GT(s.bufferBytes(), 0u) << name;
    }
}

TEST(HudContent, TheChatFilterListsTwentyOneWordsInTwentyTwoEntries) {
    game::ChatFilter filter;
    ASSERT_TRUE(filter.load(dataFolder().subfolder(game::kChatFolder)));
    const std::vector<std::string>& words = filter.entries();
    EXPECT_EQ(words.size(), 22u);
    // The set folds equal words together, so 22 entries with 21 distinct ones mean that exactly
    // one word is listed twice.
    EXPECT_EQ(std::set<std::string>(words.begin(), words.end()).size(), 21u);
    for (const std::string& w : words) {
        EXPECT_GE(w.size(), 4u) << w;
        EXPECT_LE(w.size(), 9u) << w;
        // The parameter is unsigned char because std::islower is undefined for negative values,
        // which a plain char can hold.
        EXPECT_TRUE(std::all_of(w.begin(), w.end(), [](unsigned char c) { return std::islower(c) != 0; })) << w;
    }
    std::string line = "you BLOODY dunce";
    // The filter edits the string in place. The five letters of "dunce" become five asterisks, so
    // the length stays the same, and the upper-case word is left as it was.
    filter.filterChat(line);
    EXPECT_EQ(line, "you BLOODY *****");
}

// The whole load, over the data folder's pictures, sounds and music; a landscape's map
// comes with the landscapes, so a stand-in takes its place.
TEST_F(HudContentTest, TheDisplayLoadsFromTheDataFolder) {
    testsupport::TempFolder start;
    for (const char* folder : {"pics", "sounds", "music"}) {
        // Links stand in for copies of the three folders. This overload throws when the link
        // cannot be made, which fails the test at once.
        std::filesystem::create_directory_symlink(dataFolder().path() / folder, start.path() / folder);
    }
    // The folder has to exist first, because copy_file does not create missing parents.
    std::filesystem::create_directories(start.path() / "landscapes/3d/Stand-in");
    std::filesystem::copy_file(dataFolder().path() / "pics/black.tga", start.path() / "landscapes/3d/Stand-in/map.tga");
    // These own the textures, while flight holds bare pointers to them. Both are declared before
    // the display and so outlive it.
    std::unique_ptr<image::Texture> black, rpm, pitch, roll;
    game::FlightPictures flight;
    game::HudLoadContext c;
    c.renderer = &renderer;
    c.startFolder = sys::ContentFolder(start.path());
    c.landscapeName = "Stand-in";
    c.sound = {&sounds, true, sys::ContentFolder(start.path() / "sounds")};
    c.flightPictures = &flight;
    // Captures by reference, which holds because the locals live until the test ends. The first
    // failing load returns its status before flight is filled.
    c.loadFlightScreen = [&] {
        const sys::ContentFolder pics(start.path() / "pics");
        // Only the first pair names its type; it fixes the element type of the list, and the
        // braced ones convert to it.
        for (auto& [owned, name] : {std::pair{&black, "black.tga"}, {&rpm, "needleRPM.tga"},
                                    {&pitch, "needlePitch.tga"}, {&roll, "needleRoll.tga"}}) {
            if (const Status s = image::loadTexture(*owned, renderer.deviceContext(), pics, name); s != S_OK) return s;
        }
        flight = {black.get(), rpm.get(), pitch.get(), roll.get()};
        return S_OK;
    };
    OnePilot match;
    game::HeadUpDisplay hud(match);
    ASSERT_EQ(hud.loadHud(c), S_OK);
    // Walks the enumeration by number up to Count, so a sound added before Count is checked
    // without a change here.
    for (int s = 0; s < static_cast<int>(game::HudSound::Count); ++s) {
        EXPECT_NE(hud.sound(static_cast<game::HudSound>(s)), nullptr) << s;
    }
    ASSERT_NE(hud.playlist(), nullptr);
    EXPECT_GE(hud.playlist()->songCount(), 2);
    EXPECT_EQ(hud.avatar(0).texture()->textureWidth(), game::kAvatarSide);
    // No value is checked here: drawing and releasing only have to run through after a complete
    // load.
    hud.drawHud();
    hud.releaseHud();
}

}  // namespace
