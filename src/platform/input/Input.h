// Input: touches with phases (the mouse is one finger on desktop, Space in play a finger held low on
// the screen), keys (Escape is the back key) and typed text. Windows, scripted files and the autoplay
// player all feed the same queue, so the game reads one path whatever drives it.
// Positions are screen pixels with the origin at the bottom left, y up. Pointer events carry the
// game-clock time they happened at, so a tap is judged at its own time, not at the frame that read it.
#pragma once

#include "platform/core/Math.h"

#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    Vector2 position{0, 0};
    Vector2 deltaPosition{0, 0};
    TouchPhase phase = TouchPhase::Began;
    int tapCount = 1;
    double time = 0; // game-clock seconds of the event that last went down, moved or lifted the finger
};

// Escape is the desktop's key; Back is a phone's back button (both the game's back key, though the
// menu asks before quitting only on Escape).
enum class Key {
    Escape,
    Space,
    Return,
    Backspace,
    Delete,
    Left,
    Right,
    Up,
    Down,
    Home,
    End,
    Tab,
    Back,
    R,
    F11,
    Count
};

// Key names as scripts spell them ("Escape", "Space", ...); false for an unknown name.
bool KeyFromName(std::string_view name, Key& out);
const char* KeyName(Key key);

// One pointer, key or cancel event as it takes effect, whoever queued it (the window, a script,
// the autoplay player): what a replay records.
struct InputEvent {
    enum class Type { Pointer, Move, Key, Cancel } type = Type::Pointer;
    int fingerId = 0;
    Vector2 position{0, 0};
    bool down = false;
    Key key = Key::Escape;
    // A pointer event's own game-clock time; minus infinity (Input::Unstamped) when it has none.
    double time = -std::numeric_limits<double>::infinity();
};

// Something that produces input each frame (a script of timed touches, the autoplay player).
class InputSource {
public:
    virtual ~InputSource() = default;
    // Called at the start of every frame with the game clock's time of that frame (before it advances).
    virtual void Poll(double gameTime) = 0;
};

class Input {
public:
    // Touches of this frame. A finger that went down and up within one frame is reported as Began
    // in that frame and Ended in the next, so no tap is lost.
    static int touchCount();
    static Touch GetTouch(int index); // an index with no touch reads as finger -1, phase Canceled
    static const std::vector<Touch>& touches();

    static bool GetMouseButton(int button);
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButtonUp(int button);
    static Vector2 mousePosition();

    static bool GetKey(Key key);
    static bool GetKeyDown(Key key);
    static bool GetKeyUp(Key key);
    static const std::string& inputString(); // text typed during this frame (UTF-8)
    // The mouse wheel's turn during this frame (notches, y up) and the screen point it turned over.
    static Vector2 mouseScrollDelta();
    static Vector2 scrollPosition();

    // Feeding. Events queue up and take effect at the first BeginFrame whose time has reached theirs;
    // an event without a time takes the time of the frame that applies it.
    static constexpr double Unstamped = -std::numeric_limits<double>::infinity();
    static void QueuePointer(int fingerId, Vector2 position, bool down, double time = Unstamped);
    static void QueuePointerMove(int fingerId, Vector2 position, double time = Unstamped);
    static void QueueKey(Key key, bool down);
    static void QueueText(const std::string& utf8);
    static void QueueScroll(Vector2 position, Vector2 notches);
    static void CancelAll(); // e.g. the window lost focus

    // Space plays a finger held low in the middle of the screen. The window layer queues that
    // finger itself beside the key; scripted input does the same through SpaceTouchPosition.
    static constexpr int SpaceFingerId = 1;
    // Space is that finger only while the game says so (in play); elsewhere it is just a key. A
    // finger down when Space stops being a tap is still let go with the key.
    static void SetSpaceIsTap(bool on);
    static bool SpaceIsTap();
    static void QueueSpaceFinger(bool down, double time = Unstamped);
    static void SetScreenSize(Vector2 pixels); // 720 x 1280 until the window says otherwise
    static Vector2 screenSize();
    static Vector2 SpaceTouchPosition();

    // The window's events come with the wall clock's age: the main loop says which game-clock time
    // stands for "now" while they are read, and an event is stamped its age before that, never before
    // the frame the game has already played.
    static void SetEventClock(double now);
    static double EventTime(double ageSeconds);

    static void SetSource(std::unique_ptr<InputSource> source);
    static InputSource* Source();

    // Sees every pointer, key and cancel event as BeginFrame applies it, in the order they take
    // effect (typed text and scrolling are not passed on); an empty function stops it.
    static void SetObserver(std::function<void(const InputEvent&)> observer);

    // Called by the main loop first thing every frame with the game time of that frame (before the
    // clock advances): polls the source, applies the queue up to that time, sets phases.
    static void BeginFrame(double gameTime);
    static void Reset();
};

} // namespace platform
