#pragma once
// The base of every screen and match: running one is running the program's one message
// loop until it says it is done. Screens nest, so the call stack is the stack of open
// screens, and the quit flag unwinds them in turn. Main thread only.

#include <cstdint>

#include "platform/base/status.h"

namespace app {

class ModalLoop {
public:
    virtual ~ModalLoop() = default;
    ModalLoop() = default;
    ModalLoop(const ModalLoop&) = delete;
    ModalLoop& operator=(const ModalLoop&) = delete;

    // release, recreateDevice, load: nothing made on the old device survives.
    virtual void reset();
    // Deletes and makes anew the renderer and its state layer.
    virtual void recreateDevice();
    // Subclasses make their resources here; a nonzero status ends the run with -1.
    [[nodiscard]] virtual Status load() { return S_OK; }
    virtual void release() {}
    [[nodiscard]] virtual std::int32_t run();
    virtual void begin() {}
    virtual void poll() {}
    virtual void keys();
    virtual void update() {}
    virtual void render() {}

    [[nodiscard]] bool isDone() const { return done; }
    [[nodiscard]] std::int32_t resultCode() const { return result; }

protected:
    bool done = false;
    std::int32_t result = 0;

    friend std::int32_t runModalLoop(ModalLoop& loop);
};

// The body of run: begin, load, then frames until done or quit; returns the result.
std::int32_t runModalLoop(ModalLoop& loop);

// Follows the typed key sequence that switches the debug overlay on; once per frame.
void checkDebugKeys();
// Back to no letters matched (tests).
void resetDebugKeys();

// index - 1, wrapping to count - 1 below 0.
void wrapDecrement(std::int32_t& index, std::int32_t count);
// (index + 1) modulo count when count > 1; otherwise unchanged.
void wrapIncrement(std::int32_t& index, std::int32_t count);

}  // namespace app
