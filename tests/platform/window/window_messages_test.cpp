#include "platform/window/window_messages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/window/event_pump.h"
#include "platform/window/message_box.h"

namespace {

using window::MoveSizeDebounce;

TEST(MoveSizeDebounce, OneBeginAndOneEndPerDrag) {
    MoveSizeDebounce d;
    EXPECT_TRUE(d.report(1000));
    // A stream of reports closer together than the quiet time is one drag.
    for (std::uint32_t t = 1100; t <= 2000; t += 100) {
        EXPECT_FALSE(d.report(t));
        EXPECT_FALSE(d.ended(t + 50));
    }
    // The quiet time counts from the last report, at 2000, and not from the start of the drag at
    // 1000. The end falls exactly on the limit and is told once, so the call at 5000 gives false.
    EXPECT_FALSE(d.ended(2000 + MoveSizeDebounce::kQuietMs - 1));
    EXPECT_TRUE(d.ended(2000 + MoveSizeDebounce::kQuietMs));
    EXPECT_FALSE(d.ended(5000));
    EXPECT_TRUE(d.report(6000));  // a new drag begins again
}

TEST(MoveSizeDebounce, QuietTimeAcrossTheClockWrap) {
    MoveSizeDebounce e;
    EXPECT_TRUE(e.report(0xFFFFFFF0u));
    // Unsigned subtraction gives 0x10 - 0xFFFFFFF0 = 0x20, or 32, across the wrap. Comparing the
    // two times directly would put the later one first.
    EXPECT_FALSE(e.ended(0x00000010u));  // only 32 ms later
    EXPECT_EQ(e.msUntilEnd(0x00000010u), MoveSizeDebounce::kQuietMs - 32);
    EXPECT_TRUE(e.ended(0xFFFFFFF0u + MoveSizeDebounce::kQuietMs));
}

TEST(MoveSizeDebounce, WaitBoundOnlyWhileMoving) {
    MoveSizeDebounce d;
    // Zero means that no drag is running, which is why an overdue end is reported as 1 below.
    EXPECT_EQ(d.msUntilEnd(100), 0u);
    ASSERT_TRUE(d.report(100));
    EXPECT_EQ(d.msUntilEnd(150), MoveSizeDebounce::kQuietMs - 50);
    // Overdue: the waiter must still wake, never block without a bound.
    EXPECT_EQ(d.msUntilEnd(10000), 1u);
}

TEST(ScriptedEventPump, HandsOutQueuedMessagesThenRunsDry) {
    window::ScriptedEventPump pump;
    pump.push(window::MessageKind::MouseMove, 3, 4);
    int hookCalls = 0;
    // The hook runs when the queue is empty and may push more. It adds Close only the first time,
    // so the first wait succeeds and the second finds nothing.
    pump.onEmpty([&](window::ScriptedEventPump& p) {
        if (hookCalls++ == 0) p.push(window::MessageKind::Close);
    });
    window::Message m;
    ASSERT_TRUE(pump.peek(m));
    EXPECT_EQ(m.kind, window::MessageKind::MouseMove);
    EXPECT_EQ(m.y, 4);
    ASSERT_TRUE(pump.wait(m));
    EXPECT_EQ(m.kind, window::MessageKind::Close);
    EXPECT_FALSE(pump.wait(m));  // nothing can come: a blocking wait must not hang a test
    // Both waits count, the failed one too, but the peek does not.
    EXPECT_EQ(pump.waits(), 2);
}

TEST(ScriptedMessageBoxes, AnswersInOrderThenTheSafestButton) {
    window::ScriptedMessageBoxes boxes;
    boxes.answer(window::BoxAnswer::Retry);
    EXPECT_EQ(boxes.show("Cap", "first", window::BoxButtons::AbortRetryIgnore, window::BoxIcon::Question),
              window::BoxAnswer::Retry);
    // The one queued answer is used up, so from here on the answer depends on the buttons: Abort,
    // No, Ok and Cancel for the four sets tried.
    EXPECT_EQ(boxes.show("Cap", "second", window::BoxButtons::AbortRetryIgnore, window::BoxIcon::Question),
              window::BoxAnswer::Abort);
    EXPECT_EQ(boxes.show("Cap", "third", window::BoxButtons::YesNo, window::BoxIcon::Warning),
              window::BoxAnswer::No);
    // The text looks like a printf format and must be recorded as it stands.
    EXPECT_EQ(boxes.show("Cap", "%s%n", window::BoxButtons::Ok, window::BoxIcon::Stop), window::BoxAnswer::Ok);
    EXPECT_EQ(boxes.show("Cap", "fifth", window::BoxButtons::RetryCancel, window::BoxIcon::Information),
              window::BoxAnswer::Cancel);
    ASSERT_EQ(boxes.shown().size(), 5u);
    EXPECT_EQ(boxes.shown()[3].text, "%s%n");
}

// The language files are Windows-1252; the desktop's boxes read UTF-8.
TEST(ScriptedMessageBoxes, ProgramTextsReachTheBoxInUtf8) {
    // Bytes 0xFC, 0xDF and 0xE4 keep their numbers as code points, but 0x80 is the euro sign,
    // U+20AC, so widening each byte would not do. Windows-1252 assigns no character to 0x81, which
    // becomes the replacement character U+FFFD.
    window::ScriptedMessageBoxes boxes;
    (void)boxes.show("Gr\xFC\xDF", "Das Spiel l\xE4uft schon \x80 5 \x81", window::BoxButtons::Ok,
                     window::BoxIcon::Information);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].caption, "Gr\u00FC\u00DF");
    EXPECT_EQ(boxes.shown()[0].text, "Das Spiel l\u00E4uft schon \u20AC 5 \uFFFD");
}

}  // namespace
