#pragma once
// The app fixture with a 640 x 480 renderer on the recording device, an empty start
// folder, the language entries each screen names filled with "eN", a manual clock, and a
// click sound on the null audio device whose playing state shows whether a screen clicked.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/language_table.h"
#include "app/screen.h"
#include "app/startup_data.h"
#include "engine/render/renderer.h"
#include "engine/sound/sound.h"
#include "engine/sound/sound_system.h"
#include "engine/sys/clock.h"
#include "platform/audio/null_audio_device.h"
#include "platform/gfx/recording_device.h"
#include "platform/window/window.h"
#include "tests/app/app_fixture.h"
#include "tests/support/temp_folder.h"

namespace screenstest {

inline constexpr int kEscape = 1;
inline constexpr int kReturn = 28;
inline constexpr int kKeypadEnter = 156;
inline constexpr int kW = 640;
inline constexpr int kH = 480;

// Every entry up to 400 reads "eN", so a widget's text shows which entry it took.
inline app::LanguageTable numberedEntries() {
    std::string bytes;
    for (int i = 0; i < 400; ++i) bytes += "\"e" + std::to_string(i) + "\"\n";
    return app::LanguageTable::decode(
        std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

class ScreensFixture : public apptest::AppFixture {
protected:
    ScreensFixture()
        : rendererWindow(kW, kH),
          renderer(&rendererWindow),
          soundSystem(std::make_unique<audio::NullAudioDevice>()) {
        testsupport::startRecordingRenderer(renderer, testsupport::recordingSystemWithMode(kW, kH));
        app::screenEnvironment().renderer = [this] { return &renderer; };
        app::screenEnvironment().startFolder = sys::ContentFolder(start.path());
        app::languageTable() = numberedEntries();
        sys::setManualClock(1000);
        makeClickSound();
    }
    ~ScreensFixture() override {
        app::startupData().clickSound.reset();
        sys::setManualClock(std::nullopt);
        app::screenEnvironment() = app::ScreenEnvironment{};
        app::languageTable() = app::LanguageTable{};
    }

    // The mouse over the middle of the element and its left button down from the next poll.
    void clickOn(const gui::ScreenElement& element) {
        input->setMousePosition(static_cast<int>((element.x() + element.width() / 2) * kW),
                                static_cast<int>((element.y() + element.height() / 2) * kH));
        keys->setMouseButton(0, true);
    }

    // A 2 x 2 uncompressed 32-bit picture in the pictures folder.
    void writePicture(const std::string& name) {
        std::string tga(18, '\0');
        tga[2] = 2;
        tga[12] = 2;
        tga[14] = 2;
        tga[16] = 32;
        tga[17] = 0x28;
        for (int i = 0; i < 4; ++i) tga += std::string("\x10\x20\x30\xFF", 4);
        start.write("pics/" + name, tga);
    }

    [[nodiscard]] bool clicked() const {
        const sound::Sound* click = app::startupData().clickSound.get();
        return click != nullptr && click->isSoundPlaying();
    }

    window::NullWindow rendererWindow;
    render::Renderer renderer;
    sound::SoundSystem soundSystem;
    testsupport::TempFolder start;

private:
    void makeClickSound() {
        ASSERT_EQ(soundSystem.initSoundSystem(), S_OK);
        audio::BufferDesc desc;
        desc.format = {.channels = 1, .samplesPerSec = 22050, .avgBytesPerSec = 44100, .blockAlign = 2,
                       .bitsPerSample = 16};
        desc.bufferBytes = 2205 * 2;
        auto click = std::make_unique<sound::Sound>();
        ASSERT_EQ(click->createBuffer(&soundSystem, desc), S_OK);
        app::startupData().clickSound = std::move(click);
        app::screenEnvironment().sounds.system = &soundSystem;
        app::globalSettings().soundOn = true;
    }
};

// A screen whose frames the test scripts: onFrame runs after each update with the frame
// number, the clock advancing stepMs before each frame's update.
template <class Base>
class Scripted : public Base {
public:
    using Base::Base;
    void update() override {
        sys::advanceManualClock(stepMs);
        Base::update();
        ++frames;
        if (onFrame) onFrame(frames);
        if (frames >= maxFrames) this->done = true;  // a broken close must not hang the test
    }
    int frames = 0;
    int maxFrames = 1000;
    std::uint32_t stepMs = 20;
    std::function<void(int)> onFrame;
};

}  // namespace screenstest
