#pragma once
// The process-wide state of the app library on fakes: a window, a scripted message queue,
// answerable message boxes, scripted input and a graphics host that counts rebuilds and can
// lose its device. Each test starts from the start-up values.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/language_table.h"
#include "app/modal_loop.h"
#include "app/process_flags.h"
#include "app/services.h"
#include "app/settings.h"
#include "app/window_proc.h"
#include "engine/input/input_engine.h"
#include "engine/render/renderer.h"
#include "platform/input/scripted_input_backend.h"
#include "platform/window/app_window.h"
#include "platform/window/event_pump.h"
#include "platform/window/message_box.h"
#include "tests/support/recording_renderer.h"

namespace apptest {

class FakeGraphics final : public app::GraphicsHost {
public:
    [[nodiscard]] bool hasDevice() const override { return device; }
    [[nodiscard]] Status present() override {
        ++presents;
        if (loseAtPresent > 0 && presents == loseAtPresent) lost = true;
        return lost ? D3DERR_DEVICELOST : S_OK;
    }
    [[nodiscard]] Status testCooperativeLevel() override {
        ++cooperativeChecks;
        if (!lost) return S_OK;
        return resettable ? D3DERR_DEVICENOTRESET : D3DERR_DEVICELOST;
    }
    [[nodiscard]] std::uint32_t backBufferWidth() const override { return bbWidth; }
    [[nodiscard]] std::uint32_t backBufferHeight() const override { return bbHeight; }
    void recreate() override {
        ++recreates;
        lost = false;
    }
    void showDeviceCursor(bool shown) override { deviceCursor = shown; }
    void moveDeviceCursor(std::int32_t x, std::int32_t y) override { cursorX = x, cursorY = y; }

    bool device = true;
    bool lost = false;
    bool resettable = true;
    int loseAtPresent = 0;  // the present with this number reports the device lost
    int presents = 0;
    int cooperativeChecks = 0;
    int recreates = 0;
    std::uint32_t bbWidth = 800;
    std::uint32_t bbHeight = 600;
    bool deviceCursor = false;
    std::int32_t cursorX = -1;
    std::int32_t cursorY = -1;
};

class AppFixture : public ::testing::Test {
protected:
    AppFixture() : window(1920, 1080) {
        app::resetProcessFlags();
        app::resetDebugKeys();
        app::globalSettings() = app::Settings{};
        auto backend = std::make_unique<input::ScriptedInputBackend>();
        keys = backend.get();
        input = std::make_unique<input::InputEngine>(std::move(backend));
        EXPECT_EQ(input->createKeyboard(), S_OK);
        EXPECT_EQ(input->createMouse(true, false), S_OK);
        window.place(window::Rect{100, 100, 800, 600});
        app::Services& s = app::services();
        s.window = &window;
        s.pump = &pump;
        s.boxes = &boxes;
        s.graphics = &graphics;
        s.input = input.get();
        // As the program entry does once the device exists: the first size is no resize.
        app::trackWindowSize();
        app::loopFlags().resizeRequested = false;
    }
    ~AppFixture() override {
        app::services() = app::Services{};
        app::resetProcessFlags();
        app::resetDebugKeys();
    }

    // Exactly these keys are down from the next poll on.
    void holdKeys(const std::vector<int>& down) {
        for (int k : held) keys->setKey(k, false);
        for (int k : down) keys->setKey(k, true);
        held = down;
    }

    window::FakeAppWindow window;
    window::ScriptedEventPump pump;
    window::ScriptedMessageBoxes boxes;
    FakeGraphics graphics;
    input::ScriptedInputBackend* keys = nullptr;
    std::unique_ptr<input::InputEngine> input;
    std::vector<int> held;
};

}  // namespace apptest
