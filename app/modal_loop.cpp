/*
 * Runs a screen until it is done or the program is to quit. Each turn handles one window message
 * or, when none is waiting and the program is active, runs one frame. Nested screens share the
 * flags in loopFlags(), so one quit request ends every running loop. The rest are helpers for
 * screens: the debug key sequence and wrapping list positions.
 */
#include "app/modal_loop.h"

#include <array>

#include "app/process_flags.h"
#include "app/services.h"
#include "app/window_proc.h"
#include "engine/input/input_engine.h"
#include "platform/base/log.h"
#include "platform/window/event_pump.h"

namespace app {

namespace {

// One turn's message: without waiting while active, else blocking so an inactive
// program takes no processor time.
bool takeMessage(window::Message& m) {
    window::EventPump* pump = services().pump;
    if (pump == nullptr) return false;
    if (loopFlags().appActive) return pump->peek(m);
    if (pump->wait(m)) return true;
    // Nothing can ever arrive: waiting again would hang the program for good.
    qxlog::write(qxlog::Level::Error, "loop", "the window's message queue failed; ending");
    loopFlags().quitRequested = true;
    return false;
}

// Asked before each step of a frame, because the step before it may have closed the screen, asked
// to quit or made the program inactive.
bool mayGoOn(const ModalLoop& loop) {
    const LoopFlags& f = loopFlags();
    return !loop.isDone() && !f.quitRequested && f.appActive;
}

void presentAndRecover(ModalLoop& loop) {
    LoopFlags& f = loopFlags();
    GraphicsHost* g = services().graphics;
    if (g == nullptr) return;
    // A lost device makes the program inactive, so the loop blocks on messages instead of
    // spinning. If the device can already be reset, the screen is rebuilt at once and the program
    // is active again.
    if (f.appActive && g->present() == D3DERR_DEVICELOST && f.appActive) {
        f.appActive = false;
        if (g->testCooperativeLevel() == D3DERR_DEVICENOTRESET) {
            loop.reset();
            f.appActive = true;
        }
    }
    if (f.resizeRequested) {
        loop.reset();
        f.resizeRequested = false;
    }
}

void frame(ModalLoop& loop) {
    loop.poll();
    if (mayGoOn(loop)) loop.keys();
    if (mayGoOn(loop)) loop.update();
    if (mayGoOn(loop)) loop.render();
    presentAndRecover(loop);
}

}  // namespace

void ModalLoop::reset() {
    // The screen's resources go before the device they were made on, and are loaded again on the
    // new one.
    release();
    recreateDevice();
    // A screen that cannot load again shows what it can; the run goes on.
    (void)load();
}

void ModalLoop::recreateDevice() {
    if (services().graphics != nullptr) services().graphics->recreate();
}

std::int32_t ModalLoop::run() { return runModalLoop(*this); }

void ModalLoop::keys() { checkDebugKeys(); }

// Sets result and done anew, so one object can run again. A failed load returns -1 without a
// single frame. A quit request leaves the loop with done still false.
std::int32_t runModalLoop(ModalLoop& loop) {
    loop.result = 0;
    loop.begin();
    if (loop.load() != S_OK) {
        loop.result = -1;
        loop.done = true;
        return -1;
    }
    loop.done = false;
    while (!loop.done) {
        if (loopFlags().quitRequested) break;
        window::Message m;
        // Waiting messages are used up first, one per turn, before a frame is drawn.
        if (takeMessage(m)) {
            windowProc(m);
            continue;
        }
        const LoopFlags& f = loopFlags();
        if (!f.quitRequested && f.appActive) frame(loop);
    }
    return loop.result;
}

namespace {
struct Letter {
    char letter;
    int scanCode;
};
// DirectInput scan codes of the letter keys.
constexpr std::array<Letter, 7> kSequence{{{'P', 25}, {'L', 38}, {'A', 30}, {'N', 49}, {'K', 37}, {'O', 24}, {'R', 19}}};
std::size_t gMatched = 0;
}  // namespace

// Frames without a key keep the progress; a wrong key sets it to 0 and is not tried as a new
// start, so P, P, L matches nothing. The overlay comes on at the call after the last letter, and
// that early return also keeps the index inside the sequence.
void checkDebugKeys() {
    LoopFlags& f = loopFlags();
    if (f.debugOverlay) return;
    if (gMatched == kSequence.size()) {
        f.debugOverlay = true;
        return;
    }
    const input::InputEngine* in = services().input;
    if (in == nullptr || !in->anyKeyPressed()) return;
    gMatched = in->isKeyPressed(kSequence[gMatched].scanCode) ? gMatched + 1 : 0;
}

void resetDebugKeys() { gMatched = 0; }

// With 5 items, 0 goes to 4.
void wrapDecrement(std::int32_t& index, std::int32_t count) {
    index -= 1;
    if (index < 0) index = count - 1;
}

void wrapIncrement(std::int32_t& index, std::int32_t count) {
    // With 5 items, 4 goes to 0. The test also avoids a division by zero on an empty list.
    if (count > 1) index = (index + 1) % count;
}

}  // namespace app
