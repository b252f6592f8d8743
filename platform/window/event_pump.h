#pragma once
// Where the window messages come from. The real pump reads SDL's queue; the scripted one
// hands out what a test queued. Main thread only.

#include <deque>
#include <functional>

#include "platform/window/window_messages.h"

namespace window {

class EventPump {
public:
    virtual ~EventPump() = default;
    // Takes the next message when one is waiting; never blocks.
    [[nodiscard]] virtual bool peek(Message& message) = 0;
    // Blocks until a message arrives; false when none can ever come (the scripted pump
    // has run dry), so a caller does not wait forever.
    [[nodiscard]] virtual bool wait(Message& message) = 0;
};

class ScriptedEventPump final : public EventPump {
public:
    void push(Message message) { queue.push_back(message); }
    void push(MessageKind kind, int x = 0, int y = 0) { queue.push_back(Message{kind, x, y}); }
    // Called each time the queue is found empty, so a test can inject messages at a chosen
    // moment of the loop (a close request in the middle of the third nested screen).
    void onEmpty(std::function<void(ScriptedEventPump&)> hook) { emptyHook = std::move(hook); }
    [[nodiscard]] bool peek(Message& message) override;
    [[nodiscard]] bool wait(Message& message) override;
    [[nodiscard]] std::size_t pending() const { return queue.size(); }
    [[nodiscard]] int waits() const { return waitCount; }

private:
    [[nodiscard]] bool take(Message& message);
    std::deque<Message> queue;
    std::function<void(ScriptedEventPump&)> emptyHook;
    int waitCount = 0;
};

}  // namespace window
