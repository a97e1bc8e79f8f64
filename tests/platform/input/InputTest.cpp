// Touch phases, mouse, keys and text over frames, as the game reads them after each BeginFrame.
#include "platform/input/Input.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

// Input's state is shared by the whole program, so it is reset on both sides of each test. The
// tests queue events, call BeginFrame to apply them, then read the result.
class InputTest : public ::testing::Test {
protected:
    void SetUp() override { Input::Reset(); }
    void TearDown() override { Input::Reset(); }
    // Time zero is enough here, because events queued without a time do not wait for one and are
    // applied by the next frame.
    void frame() { Input::BeginFrame(0); }
    // Looks a touch up by finger, since its index can change when an earlier finger goes up. If
    // there is none, the test is marked as failed but carries on with Canceled.
    TouchPhase phaseOf(int finger) const
    {
        for (const Touch& t : Input::touches())
            if (t.fingerId == finger)
                return t.phase;
        ADD_FAILURE() << "no touch for finger " << finger;
        return TouchPhase::Canceled;
    }
};

TEST_F(InputTest, ATouchGoesThroughItsPhasesFrameByFrame)
{
    Input::QueuePointer(0, Vector2(360, 200), true);
    frame();
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    EXPECT_EQ(Input::GetTouch(0).position, Vector2(360, 200));
    // A frame without events still moves the touch on from Began, so Began is seen for one frame.
    frame();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);
    Input::QueuePointerMove(0, Vector2(370, 190));
    Input::QueuePointerMove(0, Vector2(380, 210));
    frame();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
    // Both moves fall in one frame and are reported as one step from the last frame's position:
    // 380 - 360 = 20 and 210 - 200 = 10. The point between them is not reported.
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, Vector2(20, 10));
    frame();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, Vector2(0, 0));
    Input::QueuePointer(0, Vector2(380, 210), false);
    frame();
    // A lifted finger stays in the list for the frame that reports Ended and is gone in the next,
    // so the game has one frame to react.
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    frame();
    EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(InputTest, DownAndUpInOneFrameIsBeganThenEndedSoNoTapIsLost)
{
    Input::QueuePointer(0, Vector2(100, 100), true);
    Input::QueuePointer(0, Vector2(100, 100), false);
    Input::QueuePointer(0, Vector2(120, 100), true); // a second tap in the same frame
    Input::QueuePointer(0, Vector2(120, 100), false);
    // The finger changes state once per frame, so the four events queued together take four frames
    // to play out. Code that applied them all at once would show no touch at all.
    const TouchPhase expected[] = {TouchPhase::Began, TouchPhase::Ended, TouchPhase::Began,
                                   TouchPhase::Ended};
    for (TouchPhase p : expected) {
        frame();
        ASSERT_EQ(Input::touchCount(), 1);
        EXPECT_EQ(Input::GetTouch(0).phase, p);
    }
    frame();
    EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(InputTest, FingersKeepTheOrderTheyWentDownIn)
{
    // Finger 3 goes down before finger 1, so an order by number would fail here.
    Input::QueuePointer(3, Vector2(10, 10), true);
    Input::QueuePointer(1, Vector2(20, 20), true);
    frame();
    ASSERT_EQ(Input::touchCount(), 2);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 3);
    EXPECT_EQ(Input::GetTouch(1).fingerId, 1);
    Input::QueuePointer(3, Vector2(10, 10), false);
    frame();
    EXPECT_EQ(phaseOf(3), TouchPhase::Ended);
    EXPECT_EQ(phaseOf(1), TouchPhase::Stationary);
    frame();
    // With finger 3 gone, finger 1 moves up to index 0. An index is therefore good for one frame
    // only, and fingerId is what follows a touch.
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 1);
    EXPECT_EQ(Input::GetTouch(5).fingerId, -1); // out of range: no finger, nothing pressed
    EXPECT_EQ(Input::GetTouch(-1).phase, TouchPhase::Canceled);
}

TEST_F(InputTest, TheMouseIsFingerZero)
{
    // A move with no button down updates the mouse position but does not start a touch.
    Input::QueuePointerMove(0, Vector2(50, 60));
    frame();
    EXPECT_EQ(Input::mousePosition(), Vector2(50, 60));
    EXPECT_EQ(Input::touchCount(), 0);
    Input::QueuePointer(0, Vector2(55, 60), true);
    frame();
    // GetMouseButtonDown is true only in the frame of the press, while GetMouseButton stays true
    // until the release. Both follow finger zero.
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_TRUE(Input::GetMouseButton(0));
    EXPECT_FALSE(Input::GetMouseButton(1));
    frame();
    EXPECT_FALSE(Input::GetMouseButtonDown(0));
    EXPECT_TRUE(Input::GetMouseButton(0));
    Input::QueuePointer(0, Vector2(55, 60), false);
    frame();
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_FALSE(Input::GetMouseButton(0));
}

TEST_F(InputTest, KeysAreDownHeldAndUpAndAQuickPressSpansTwoFrames)
{
    Input::QueueKey(Key::Escape, true);
    frame();
    EXPECT_TRUE(Input::GetKeyDown(Key::Escape));
    EXPECT_TRUE(Input::GetKey(Key::Escape));
    // A repeated press of a key already held must not count as a new one, or holding Escape would
    // trigger its action again and again.
    Input::QueueKey(Key::Escape, true); // key repeat
    frame();
    EXPECT_FALSE(Input::GetKeyDown(Key::Escape));
    EXPECT_TRUE(Input::GetKey(Key::Escape));
    Input::QueueKey(Key::Escape, false);
    frame();
    EXPECT_TRUE(Input::GetKeyUp(Key::Escape));
    EXPECT_FALSE(Input::GetKey(Key::Escape));

    // Both events arrive in one frame, but the release is held back to the next, so the press is
    // seen first and neither edge is lost.
    Input::QueueKey(Key::Return, true);
    Input::QueueKey(Key::Return, false);
    frame();
    EXPECT_TRUE(Input::GetKeyDown(Key::Return));
    EXPECT_FALSE(Input::GetKeyUp(Key::Return));
    frame();
    EXPECT_TRUE(Input::GetKeyUp(Key::Return));
    EXPECT_FALSE(Input::GetKeyDown(Key::Return));
}

TEST_F(InputTest, TheSpaceKeyAloneIsOnlyAKey)
{
    // The window layer and scripts add Space's finger themselves; the key event carries none.
    Input::QueueKey(Key::Space, true);
    frame();
    EXPECT_TRUE(Input::GetKeyDown(Key::Space));
    EXPECT_EQ(Input::touchCount(), 0);
    Input::SetScreenSize(Vector2(1080, 1920));
    // The point is half the width, 1080 / 2 = 540, and 15 percent of the height, 1920 * 0.15 =
    // 288, so it follows the screen size set just before.
    EXPECT_EQ(Input::SpaceTouchPosition(), Vector2(540, 1920 * 0.15f));
}

TEST_F(InputTest, TextLastsOneFrameAndCancelEndsEverything)
{
    Input::QueueText("ab");
    // The two bytes are the UTF-8 form of one letter. Texts queued for the same frame are joined
    // in order, byte for byte.
    Input::QueueText("\xC3\xA9");
    Input::QueuePointer(0, Vector2(1, 1), true);
    Input::QueueKey(Key::Left, true);
    frame();
    EXPECT_EQ(Input::inputString(), "ab\xC3\xA9");
    // The cancel takes effect in the next frame. The touch then reports Canceled instead of Ended,
    // while the mouse button and the key report an ordinary release, so nothing stays held.
    Input::CancelAll();
    frame();
    EXPECT_EQ(Input::inputString(), "");
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Canceled);
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_TRUE(Input::GetKeyUp(Key::Left));
    EXPECT_FALSE(Input::GetKey(Key::Left));
    frame();
    EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(InputTest, KeyNamesReadBothWays)
{
    // Walks the values from 0 up to Count, so a key added without a name that reads back fails
    // here.
    for (int k = 0; k < static_cast<int>(Key::Count); ++k) {
        // Count is not a real key, so a lookup that returns true without filling in the result is
        // caught by the comparison.
        Key back = Key::Count;
        ASSERT_TRUE(KeyFromName(KeyName(static_cast<Key>(k)), back));
        EXPECT_EQ(static_cast<int>(back), k);
    }
    Key key;
    EXPECT_FALSE(KeyFromName("Hyper", key));
}

} // namespace

TEST_F(InputTest, TheObserverSeesEveryEventAsItTakesEffectWhoeverQueuedIt)
{
    std::vector<InputEvent> seen;
    Input::SetObserver([&](const InputEvent& e) { seen.push_back(e); });
    // A source's events (as the autoplay player and scripts queue them) and the window's, alike.
    struct Source : InputSource {
        // Poll runs inside BeginFrame, and what it queues takes effect in that same frame, which
        // is why one event has been seen right after it.
        void Poll(double) override { Input::QueuePointer(0, Vector2(360, 192), true); }
    };
    Input::SetSource(std::make_unique<Source>());
    Input::BeginFrame(1.0);
    // The source is removed so that later frames do not queue another press and upset the counts
    // below.
    Input::SetSource(nullptr);
    ASSERT_EQ(seen.size(), 1u);
    Input::QueuePointerMove(0, Vector2(370, 190), 1.25);
    Input::QueueKey(Key::Escape, true);
    // Text is not reported to the observer: it appears in none of the counts or entries below.
    Input::QueueText("ignored");
    // The move waits for its own time; the key does not wait behind it.
    Input::BeginFrame(1.2);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].type, InputEvent::Type::Key);
    Input::BeginFrame(1.3);
    Input::CancelAll();
    Input::QueuePointer(1, Vector2(5, 6), true);
    Input::BeginFrame(1.4);
    // The five are the source's press, the key, the move, the cancel and the second finger's
    // press, in the order they took effect. The move was queued before the key but comes after it.
    ASSERT_EQ(seen.size(), 5u);
    EXPECT_EQ(seen[0].type, InputEvent::Type::Pointer);
    EXPECT_TRUE(seen[0].down);
    EXPECT_EQ(seen[0].position, Vector2(360, 192));
    // The observer gets the event as it was queued: one without a stamp keeps the Unstamped mark
    // and is not given the frame's time.
    EXPECT_EQ(seen[0].time, Input::Unstamped);
    EXPECT_EQ(seen[1].key, Key::Escape);
    EXPECT_TRUE(seen[1].down);
    EXPECT_EQ(seen[2].type, InputEvent::Type::Move);
    EXPECT_EQ(seen[2].position, Vector2(370, 190));
    EXPECT_EQ(seen[2].time, 1.25);
    EXPECT_EQ(seen[3].type, InputEvent::Type::Cancel);
    EXPECT_EQ(seen[4].fingerId, 1);
    // Stopped, it sees nothing more.
    Input::SetObserver({});
    Input::QueuePointer(1, Vector2(5, 6), false);
    Input::BeginFrame(1.5);
    EXPECT_EQ(seen.size(), 5u);
}

TEST_F(InputTest, ATouchKeepsTheTimeOfItsEventAndWaitsForItsFrame)
{
    // The tap lies between frames, at 1.25 and 1.30. Each half is applied by the first frame whose
    // time has reached it: 1.26 for the press and 1.31 for the release.
    Input::QueuePointer(0, Vector2(360, 200), true, 1.25);
    Input::QueuePointer(0, Vector2(360, 200), false, 1.30);
    Input::BeginFrame(1.2);
    EXPECT_EQ(Input::touchCount(), 0); // not yet happened
    Input::BeginFrame(1.26);
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    // The touch carries the event's own time, 1.25, and not the frame's 1.26, so timing does not
    // depend on when frames happen to fall.
    EXPECT_DOUBLE_EQ(Input::GetTouch(0).time, 1.25);
    Input::BeginFrame(1.28);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary); // the up waits for its time
    Input::BeginFrame(1.31);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_DOUBLE_EQ(Input::GetTouch(0).time, 1.30);
    // Without a stamp an event takes the time of the frame that applies it.
    Input::QueuePointer(0, Vector2(1, 1), true);
    Input::BeginFrame(2.0);
    EXPECT_DOUBLE_EQ(Input::GetTouch(0).time, 2.0);
}

TEST_F(InputTest, WindowEventsAreStampedTheirAgeBeforeNowButNotBeforeTheLastFrame)
{
    Input::BeginFrame(10.0);
    Input::SetEventClock(10.05);
    // The age is taken off the clock set above: 10.05 - 0.02 = 10.03. An age of 0.5 would give
    // 9.55, before the frame at 10.0 that has already run, so the result is held at 10.0.
    EXPECT_DOUBLE_EQ(Input::EventTime(0.02), 10.03);
    EXPECT_DOUBLE_EQ(Input::EventTime(0), 10.05);
    EXPECT_DOUBLE_EQ(Input::EventTime(0.5), 10.0);
}
