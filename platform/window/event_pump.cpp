/*
 * Hands out queued messages in order; an empty queue gets one hook call, which may refill it,
 * before the answer is false.
 */
#include "platform/window/event_pump.h"

namespace window {

bool ScriptedEventPump::take(Message& message) {
    if (queue.empty() && emptyHook) emptyHook(*this);
    if (queue.empty()) return false;
    message = queue.front();
    queue.pop_front();
    return true;
}

bool ScriptedEventPump::peek(Message& message) { return take(message); }

bool ScriptedEventPump::wait(Message& message) {
    ++waitCount;
    return take(message);
}

}  // namespace window
