/*
 * Exercises the sound settings screen on a real menu music buffer: its layout, what leaving it
 * stores or puts back, and how a dragged volume slider reaches the music. The settings in
 * app::globalSettings() and the music in app::startupData() are shared by the whole program, so
 * the fixture sets both up for each test. The leaving tests let Scripted run the screen's own loop
 * with input set frame by frame, while the drag test calls poll, keys and update itself. Stored
 * values and the screen's own copies are checked apart, since a preview must not change what is
 * stored.
 */
#include "screens/sound_screen.h"

#include <gtest/gtest.h>

#include <string>

#include "app/settings.h"
#include "app/startup_data.h"
#include "tests/screens/screens_fixture.h"

namespace {

using screens::SoundScreen;
using screenstest::Scripted;

// The stored engine volume of 50 lies below that slider's minimum of 75, which is what makes the
// clamping show in the tests.
class SoundScreenTest : public screenstest::ScreensFixture {
protected:
    SoundScreenTest() {
        audio::BufferDesc desc;
        // The fields have to agree with each other: 2 channels of 16 bits make a block of 4 bytes,
        // and 22050 blocks a second make 88200 bytes a second.
        desc.format = {.channels = 2, .samplesPerSec = 22050, .avgBytesPerSec = 88200, .blockAlign = 4,
                       .bitsPerSample = 16};
        // One second of sound, 22050 blocks of 4 bytes.
        desc.bufferBytes = 22050 * 4;
        auto music = std::make_unique<sound::Sound>();
        EXPECT_EQ(music->createBuffer(&soundSystem, desc), S_OK);
        app::startupData().menuMusic = std::move(music);
        app::Settings& s = app::globalSettings();
        s.soundOn = true;
        s.engineVolume = 50;
        s.soundFxVolume = 90;
        s.musicVolume = 80;
        menuMusic().setSoundVolume(80);
        menuMusic().playSoundLoop();
    }
    // This body runs before the base fixture is destroyed, so the music is let go while the base
    // is still whole.
    ~SoundScreenTest() override { app::startupData().menuMusic.reset(); }

    // Dereferences the pointer unchecked, so call it only while the music exists.
    static sound::Sound& menuMusic() { return *app::startupData().menuMusic; }
};

TEST_F(SoundScreenTest, LoadPlacesTheBoxesAndSlidersAndClampsAStoredVolumeIntoItsRange) {
    writePicture("sliderMarker.tga");
    SoundScreen screen;
    EXPECT_EQ(screen.backgroundFile(), ".\\soundscreen.jpg");
    screen.begin();
    ASSERT_EQ(screen.load(), S_OK);
    EXPECT_FLOAT_EQ(screen.soundBox(0)->x(), 0.556f) << "member 0 is the off box";
    EXPECT_FLOAT_EQ(screen.soundBox(1)->x(), 0.431f);
    EXPECT_EQ(screen.soundGroup()->radioGroupMember(1), screen.soundBox(1));
    // The member index matches the switch, 0 for off and 1 for on; the fixture stored the sound as
    // on.
    EXPECT_EQ(screen.soundGroup()->radioGroupSelected(), 1);
    struct Expected {
        SoundScreen::Volume which;
        float y;
        int minimum;
        int value;
    };
    // The stored engine volume of 50 is raised to 75, while effects at 90 and music at 80 already
    // lie within their ranges and are shown unchanged.
    for (const Expected& e : {Expected{SoundScreen::kEngine, 0.421f, 75, 75},
                              Expected{SoundScreen::kEffects, 0.462f, 75, 90},
                              Expected{SoundScreen::kMusic, 0.504f, 65, 80}}) {
        const gui::TexturedSlider* slider = screen.slider(e.which);
        EXPECT_FLOAT_EQ(slider->x(), 0.447f);
        EXPECT_FLOAT_EQ(slider->y(), e.y);
        EXPECT_FLOAT_EQ(slider->width(), 0.235f);
        EXPECT_EQ(slider->sliderMinimum(), e.minimum);
        EXPECT_EQ(slider->sliderMaximum(), 100);
        EXPECT_EQ(slider->sliderValue(), e.value);
        EXPECT_EQ(slider->orientation(), gui::Slider::kHorizontal);
        EXPECT_NE(slider->thumb(), nullptr);
        EXPECT_EQ(slider->track(), nullptr);
    }
    EXPECT_EQ(screen.okButton()->getText(), nullptr);
    EXPECT_EQ(screen.backButton()->getText(), nullptr);
    EXPECT_FLOAT_EQ(screen.okButton()->x(), 0.511f);
    EXPECT_FLOAT_EQ(screen.backButton()->x(), 0.373f);
    EXPECT_FLOAT_EQ(screen.backButton()->height(), 0.05f);
    screen.render();
    screen.release();
    EXPECT_EQ(screen.slider(SoundScreen::kMusic), nullptr);
    EXPECT_EQ(screen.soundGroup(), nullptr);
}

enum class Leave { Ok, Back, Escape };
struct LeaveCase {
    const char* name;
    Leave how;
};
void PrintTo(const LeaveCase& c, std::ostream* out) { *out << c.name; }

class SoundLeaveTest : public SoundScreenTest, public ::testing::WithParamInterface<LeaveCase> {};

// Sound switched off in the screen, then left: only OK keeps it off.
TEST_P(SoundLeaveTest, OnlyOkStoresAndLeavingOtherwisePutsTheMusicBack) {
    const Leave how = GetParam().how;
    Scripted<SoundScreen> screen;
    bool stoppedAtOnce = false;
    bool slidersGreyed = false;
    screen.maxFrames = 20;
    // Frame 1 presses on the off box, frame 2 releases the button and reads the effect, frame 3
    // takes the way out. The release in between lets the second click count as a new press.
    screen.onFrame = [&](int frame) {
        if (frame == 1) clickOn(*screen.soundBox(0));
        if (frame == 2) {
            keys->setMouseButton(0, false);
            // Read during the run, because Back and Escape start the music again and would hide
            // that it had stopped.
            stoppedAtOnce = !menuMusic().isSoundPlaying();
            slidersGreyed = !screen.slider(SoundScreen::kEngine)->isVisible() &&
                            !screen.slider(SoundScreen::kMusic)->isVisible();
        }
        if (frame == 3) {
            if (how == Leave::Escape) holdKeys({screenstest::kEscape});
            if (how != Leave::Escape) clickOn(how == Leave::Ok ? *screen.okButton() : *screen.backButton());
        }
    };
    // The result is 0 for all three ways out, so it does not tell a caller whether the settings
    // were stored.
    EXPECT_EQ(screen.run(), 0);
    EXPECT_EQ(screen.frames, 3) << "closed in the fourth frame's keys";
    EXPECT_TRUE(stoppedAtOnce);
    EXPECT_TRUE(slidersGreyed);
    // The click follows the switch as stored: OK has just switched it off.
    EXPECT_EQ(clicked(), how != Leave::Ok);
    const app::Settings& s = app::globalSettings();
    if (how == Leave::Ok) {
        EXPECT_FALSE(s.soundOn);
        EXPECT_EQ(s.engineVolume, 75) << "the clamped value is what OK stores";
        EXPECT_EQ(s.soundFxVolume, 90);
        EXPECT_EQ(s.musicVolume, 80);
        EXPECT_FALSE(menuMusic().isSoundPlaying());
        EXPECT_EQ(app::startupData().clickSound->soundVolume(), 90);
    } else {
        EXPECT_TRUE(s.soundOn);
        // The slider already held the clamped 75, so 50 here proves that the screen's copy was not
        // written back.
        EXPECT_EQ(s.engineVolume, 50);
        EXPECT_TRUE(menuMusic().isSoundPlaying()) << "the music is back";
        EXPECT_EQ(menuMusic().soundVolume(), 80);
    }
}

INSTANTIATE_TEST_SUITE_P(Ways, SoundLeaveTest,
                         ::testing::Values(LeaveCase{"ok", Leave::Ok}, LeaveCase{"back", Leave::Back},
                                           LeaveCase{"escape", Leave::Escape}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SoundScreenTest, SlidersDragOnlyWhileSoundIsOnAndTheMusicFollowsItsSlider) {
    // Changed before begin() and load(), so the screen opens with its switch off.
    app::globalSettings().soundOn = false;
    SoundScreen screen;
    screen.begin();
    ASSERT_EQ(screen.load(), S_OK);
    // One frame by hand: the clock moves first, then poll() reads the input set by the test, and
    // keys() and update() act on it.
    auto frame = [&] {
        sys::advanceManualClock(20);
        screen.poll();
        screen.keys();
        screen.update();
    };
    gui::TexturedSlider& music = *screen.slider(SoundScreen::kMusic);
    // A drag takes three frames: press, move with the button held, release. The target is the
    // slider's right end, 0.447 + 0.235 = 0.682 of the screen's width, which stands for the
    // maximum of 100.
    auto dragMusicToItsEnd = [&] {
        clickOn(music);
        frame();
        input->setMousePosition(static_cast<int>((music.x() + music.width()) * screenstest::kW),
                                static_cast<int>((music.y() + 0.01f) * screenstest::kH));
        frame();
        keys->setMouseButton(0, false);
        frame();
    };
    // The fixture left the music looping; by the end of this frame it must be silent.
    frame();
    EXPECT_FALSE(music.isVisible());
    EXPECT_FALSE(menuMusic().isSoundPlaying()) << "sound off: the preview is silent";
    dragMusicToItsEnd();
    EXPECT_EQ(screen.volume(SoundScreen::kMusic), 80);

    clickOn(*screen.soundBox(1));
    frame();
    keys->setMouseButton(0, false);
    frame();
    EXPECT_TRUE(screen.soundOn());
    EXPECT_TRUE(menuMusic().isSoundPlaying()) << "the preview plays though the stored switch is off";
    dragMusicToItsEnd();
    EXPECT_EQ(screen.volume(SoundScreen::kMusic), 100);
    EXPECT_EQ(menuMusic().soundVolume(), 100);
    // OK was not pressed, so the stored switch is still off and the stored volume still 80,
    // although the slider and the music have reached 100.
    EXPECT_FALSE(app::globalSettings().soundOn);
    EXPECT_EQ(app::globalSettings().musicVolume, 80);
}

TEST_F(SoundScreenTest, PreviewPlaysOrStopsWhateverTheStoredSwitchAndNeedsTheMusic) {
    app::globalSettings().soundOn = false;
    // The fixture started the music. Without this stop, the check after the preview would hold
    // even if the preview did nothing.
    menuMusic().stopSoundBuffer();
    screens::previewMenuMusic(true, 70);
    EXPECT_TRUE(menuMusic().isSoundPlaying());
    EXPECT_EQ(menuMusic().soundVolume(), 70);
    EXPECT_FALSE(app::globalSettings().soundOn) << "the stored switch is left as it was";
    screens::previewMenuMusic(false, 70);
    EXPECT_FALSE(menuMusic().isSoundPlaying());
    app::startupData().menuMusic.reset();
    screens::previewMenuMusic(true, 70);  // nothing to play: nothing happens
}

}  // namespace
