/*
 * Runs app::initSystems and app::shutdownSystems on scripted input, audio and graphics parts and
 * reads the outcome from process-wide state: services, systems, settings, flags and window
 * geometry. The fixture resets that state around the tests, and its factories look at the
 * fixture's fields when they are called, so a test sets a failure or an adapter first and starts
 * the systems after. A start that stops is judged by its status, by the message box it showed and
 * by which systems exist afterwards.
 */
#include "app/init_systems.h"

#include <gtest/gtest.h>

#include <string>

#include "app/language_table.h"
#include "app/process_flags.h"
#include "app/services.h"
#include "app/settings.h"
#include "engine/render/font.h"
#include "platform/audio/null_audio_device.h"
#include "platform/gfx/recording_device.h"
#include "platform/input/scripted_input_backend.h"
#include "platform/window/app_window.h"
#include "platform/window/message_box.h"

namespace {

class InitSystemsTest : public ::testing::Test {
protected:
    InitSystemsTest() : window(1920, 1080) {
        app::resetProcessFlags();
        app::globalSettings() = app::Settings{};
        std::string text;
        // Fills entries 0 to 399 with "t0" to "t399", so a text in a box names the entry it came
        // from: "t229" is entry 229.
        for (int i = 0; i < 400; ++i) text += "\"t" + std::to_string(i) + "\"";
        app::languageTable() =
            app::LanguageTable::decode(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
        // At 800 x 600 the mouse scale measured from the window is 1.0 on both axes, which the
        // rebuild test counts on.
        window.place(window::Rect{0, 0, 800, 600});
        app::services().boxes = &boxes;
        parts.inputBackend = [this] {
            auto b = std::make_unique<input::ScriptedInputBackend>();
            if (keyboardFailure != S_OK) b->failKeyboardCreation(keyboardFailure);
            return b;
        };
        parts.audioDevice = [this] { return std::make_unique<audio::NullAudioDevice>(audioOpen); };
        parts.graphicsSystem = [this]() -> std::unique_ptr<gfx::GraphicsSystem> {
            auto s = std::make_unique<gfx::RecordingSystem>(std::vector<gfx::RecordingSystem::Adapter>{adapter});
            // Set while the pointer still has its concrete type; through the gfx::GraphicsSystem
            // it is returned as, the list could not be reached without a cast.
            s->unavailableFormats = unavailable;
            return s;
        };
        parts.rendererReady = [this](render::Renderer&) { ++renderersReady; };
    }
    // The body runs before the members are destroyed, so the systems go down while the window,
    // boxes and parts still exist. Clearing the services then drops the pointer to `boxes`. It
    // also runs after starts that failed and after a test that has already shut down, so
    // shutdownSystems must cope with nothing running.
    ~InitSystemsTest() override {
        app::shutdownSystems();
        app::services() = app::Services{};
        app::languageTable() = app::LanguageTable{};
        app::globalSettings() = app::Settings{};
    }

    window::FakeAppWindow window;
    window::ScriptedMessageBoxes boxes;
    app::SystemParts parts;
    Status keyboardFailure = S_OK;
    Status audioOpen = S_OK;
    // Copied into the graphics system when the factory runs; a change after initSystems would not
    // reach the device.
    gfx::RecordingSystem::Adapter adapter;
    std::set<gfx::Format> unavailable;
    int renderersReady = 0;
};

// A device without V8U8 is expected to allow 0 wavy reflections at most, and the stored choice of
// 1 has to come down to that limit.
TEST_F(InitSystemsTest, StartsEverythingAndClampsToTheDevice) {
    unavailable = {gfx::Format::V8U8};
    app::globalSettings().wavyReflections = 1;
    ASSERT_EQ(app::initSystems(window, parts), S_OK);
    EXPECT_TRUE(boxes.shown().empty());
    EXPECT_NE(app::systems().input, nullptr);
    EXPECT_NE(app::systems().sound, nullptr);
    ASSERT_NE(app::services().graphics, nullptr);
    EXPECT_TRUE(app::services().graphics->hasDevice());
    EXPECT_NE(app::systems().graphics->stateLayer(), nullptr);
    EXPECT_EQ(renderersReady, 1);
    EXPECT_EQ(app::globalSettings().wavyReflectionsMax, 0);
    EXPECT_EQ(app::globalSettings().wavyReflections, 0);
}

// Missing sound is not fatal: the status stays S_OK and the box is a warning. soundOn must turn
// false as well, so that the settings agree with the null sound system.
TEST_F(InitSystemsTest, SoundThatCannotStartOnlyWarnsAndTurnsSoundOff) {
    audioOpen = E_FAIL;
    ASSERT_EQ(app::initSystems(window, parts), S_OK);
    EXPECT_EQ(app::systems().sound, nullptr);
    EXPECT_FALSE(app::globalSettings().soundOn);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].icon, window::BoxIcon::Warning);
    EXPECT_EQ(boxes.shown()[0].caption, "t0");
    // With position 0, rfind can match at the very start alone: it gives 0 if the text begins with
    // the prefix and npos otherwise. The status after the prefix is left open.
    EXPECT_EQ(boxes.shown()[0].text.rfind("t229 \n\nError #:  ", 0), 0u) << boxes.shown()[0].text;
}

TEST_F(InitSystemsTest, KeyboardFailureStopsWithItsMessageAndStatus) {
    keyboardFailure = E_FAIL;
    EXPECT_EQ(app::initSystems(window, parts), E_FAIL);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].icon, window::BoxIcon::Stop);
    EXPECT_EQ(boxes.shown()[0].text,
              "t227 \n\nError #:  " + std::to_string(E_FAIL) + "   \"" + statusText(E_FAIL) + "\"");
    // Input comes before graphics, so a start that stops at the keyboard has made no graphics
    // service.
    EXPECT_EQ(app::services().graphics, nullptr);
}

// Here the graphics service already exists when the start stops, so the missing device is what
// tells. The text is the bare entry 231, without the error number the other failures append.
TEST_F(InitSystemsTest, DesktopFormatThatCannotBeDrawnOnStops) {
    adapter.desktop.format = gfx::Format::R8G8B8;
    EXPECT_EQ(app::initSystems(window, parts), D3DERR_NOTAVAILABLE);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text, "t231");
    EXPECT_FALSE(app::services().graphics->hasDevice());
}

TEST_F(InitSystemsTest, AbortAtTheJoystickQuestionStopsBeforeAnyDevice) {
    app::globalSettings().firstUse = false;
    app::globalSettings().singlePilot.controller = 7;
    // The answer is queued beforehand because the box asks, and is answered, inside initSystems.
    boxes.answer(window::BoxAnswer::Abort);
    EXPECT_EQ(app::initSystems(window, parts), D3DERR_NOTAVAILABLE);
    EXPECT_EQ(app::services().graphics, nullptr);
    EXPECT_EQ(renderersReady, 0);
}

// Ignore drops the stored controller 9 and writes 0, the keyboard, into the settings.
TEST_F(InitSystemsTest, IgnoreAtTheJoystickQuestionStartsWithTheKeyboard) {
    app::globalSettings().firstUse = false;
    app::globalSettings().singlePilot.controller = 9;
    boxes.answer(window::BoxAnswer::Ignore);
    ASSERT_EQ(app::initSystems(window, parts), S_OK);
    EXPECT_EQ(app::globalSettings().singlePilot.controller, 0);
}

// Draws nothing: it only marks the renderer whose slot holds it.
class MarkFont final : public render::Font {
public:
    Status drawText(float, float, std::uint32_t, std::string_view, std::uint32_t) override { return S_OK; }
    Status textExtent(std::string_view, int& width, int& height) const override {
        width = height = 0;
        return S_OK;
    }
};

TEST_F(InitSystemsTest, DeviceRebuildMakesANewRendererAndKeepsTheMouseScale) {
    ASSERT_EQ(app::initSystems(window, parts), S_OK);
    // The renderer made at the start carries a mark its replacement cannot have.
    constexpr int kMarkSlot = 7;
    // The slot owns the font, so the mark goes when its renderer goes. Comparing renderer
    // addresses would prove nothing, since a new object may be given the old one's address.
    app::systems().graphics->renderer()->setFontSlot(kMarkSlot, std::make_unique<MarkFont>());
    // A scale left from another window size: the rebuild measures the window again.
    app::services().window = &window;
    app::windowGeometry().mouseScaleX = 3.0f;
    app::windowGeometry().mouseScaleY = 3.0f;
    app::services().graphics->recreate();
    ASSERT_NE(app::systems().graphics->renderer(), nullptr);
    EXPECT_EQ(app::systems().graphics->renderer()->fontSlot(kMarkSlot), nullptr);
    // One call from the start and one from the rebuild: a new renderer has to pass through the
    // same callback.
    EXPECT_EQ(renderersReady, 2);
    EXPECT_FLOAT_EQ(app::windowGeometry().mouseScaleX, 1.0f);
    EXPECT_FLOAT_EQ(app::windowGeometry().mouseScaleY, 1.0f);
    EXPECT_FALSE(app::loopFlags().quitRequested);
}

TEST_F(InitSystemsTest, ShutdownLeavesNothingBehind) {
    ASSERT_EQ(app::initSystems(window, parts), S_OK);
    app::shutdownSystems();
    EXPECT_EQ(app::services().input, nullptr);
    EXPECT_EQ(app::services().graphics, nullptr);
    EXPECT_EQ(app::systems().input, nullptr);
    EXPECT_EQ(app::systems().sound, nullptr);
    EXPECT_EQ(app::systems().graphics, nullptr);
}

}  // namespace
