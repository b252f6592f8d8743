#pragma once
// The window messages from SDL's queue: focus, minimise and restore, moves and sizes with
// their debounced end, close requests, signals and the mouse. Input state (keys, buttons,
// joysticks) is read by the input backend from the same queue's pumping. Main thread only.

#include <cstdint>
#include <deque>
#include <functional>

#include "platform/window/event_pump.h"

union SDL_Event;

namespace window {

class SdlEventPump final : public EventPump {
public:
    // `nowMs` is the program's clock, so that tests of the debounce and the program agree.
    explicit SdlEventPump(std::function<std::uint32_t()> nowMs);
    [[nodiscard]] bool peek(Message& message) override;
    [[nodiscard]] bool wait(Message& message) override;

private:
    void translate(const SDL_Event& event);
    [[nodiscard]] bool takeReady(Message& message);
    std::function<std::uint32_t()> clock;
    MoveSizeDebounce debounce;
    std::deque<Message> ready;
};

}  // namespace window
