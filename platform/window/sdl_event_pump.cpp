/*
 * Turns SDL events into the program's messages. translate appends to the ready queue, and
 * takeReady hands out its front after asking the debounce whether a move or size has ended. peek
 * and wait both go through these two, so the order of arrival is kept.
 */
#include "platform/window/sdl_event_pump.h"

#include <SDL.h>

namespace window {

SdlEventPump::SdlEventPump(std::function<std::uint32_t()> nowMs) : clock(std::move(nowMs)) {
    // A close request is the program's to refuse; only a signal or the session's end
    // arrives as SDL_QUIT.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
}

void SdlEventPump::translate(const SDL_Event& event) {
    if (event.type == SDL_QUIT) {
        ready.push_back(Message{MessageKind::Quit});
        return;
    }
    if (event.type == SDL_MOUSEMOTION) {
        ready.push_back(Message{MessageKind::MouseMove, event.motion.x, event.motion.y});
        return;
    }
    // Events of other types have already left SDL's queue and give no message.
    if (event.type != SDL_WINDOWEVENT) return;
    switch (event.window.event) {
        case SDL_WINDOWEVENT_FOCUS_GAINED: ready.push_back(Message{MessageKind::Activate}); break;
        case SDL_WINDOWEVENT_FOCUS_LOST: ready.push_back(Message{MessageKind::Deactivate}); break;
        case SDL_WINDOWEVENT_MINIMIZED: ready.push_back(Message{MessageKind::Minimize}); break;
        case SDL_WINDOWEVENT_MAXIMIZED: ready.push_back(Message{MessageKind::Maximize}); break;
        case SDL_WINDOWEVENT_RESTORED: ready.push_back(Message{MessageKind::Restore}); break;
        case SDL_WINDOWEVENT_CLOSE: ready.push_back(Message{MessageKind::Close}); break;
        case SDL_WINDOWEVENT_EXPOSED: ready.push_back(Message{MessageKind::Paint}); break;
        case SDL_WINDOWEVENT_MOVED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            // Moves and size changes share one debounce; only a report that answers true queues a
            // begin.
            if (debounce.report(clock())) ready.push_back(Message{MessageKind::SizeMoveBegin});
            break;
        default: break;
    }
}

bool SdlEventPump::takeReady(Message& message) {
    // Asked on each call, because the end of a move comes from time passing and not from an SDL
    // event.
    if (debounce.ended(clock())) ready.push_back(Message{MessageKind::SizeMoveEnd});
    if (ready.empty()) return false;
    message = ready.front();
    ready.pop_front();
    return true;
}

// Polling goes on past events that translate to nothing, until one gives a message or SDL's queue
// is empty.
bool SdlEventPump::peek(Message& message) {
    SDL_Event event;
    while (ready.empty() && SDL_PollEvent(&event) != 0) translate(event);
    return takeReady(message);
}

bool SdlEventPump::wait(Message& message) {
    for (;;) {
        if (peek(message)) return true;
        SDL_Event event;
        // While a move or size is open the wait must wake to declare its end.
        const std::uint32_t timeout = debounce.msUntilEnd(clock());
        // A timeout of 0 selects the wait without a limit. When a timed wait runs out, the loop
        // returns to peek, where the end can be queued.
        const int got = timeout > 0 ? SDL_WaitEventTimeout(&event, static_cast<int>(timeout)) : SDL_WaitEvent(&event);
        if (got != 0) {
            translate(event);
        } else if (timeout == 0) {
            return false;  // SDL's queue failed; waiting again would spin
        }
    }
}

}  // namespace window
