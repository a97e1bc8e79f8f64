// Input: the queue of pointer, key and text events and the per-frame touch phases made from it.
#include "platform/input/Input.h"

#include <algorithm>
#include <array>
#include <deque>
#include <set>

namespace platform {

namespace {

// Turns loosely timed pointer, key and text events into a steady picture that the game reads once
// per frame. The Queue calls append to one shared queue, and BeginFrame lets the source add its
// own, clears last frame's edges and then runs the queue through apply, which changes touches and
// keys or refuses an event that has to wait. Refused events stay queued in order for the next
// frame. What took effect goes to the observer. The getters only read the state BeginFrame left,
// so it has to run before they are asked.
struct Event {
    enum class Type { Pointer, Move, Key, Text, Cancel } type = Type::Pointer;
    int finger = 0;
    Vector2 position{0, 0};
    bool down = false;
    Key key = Key::Escape;
    std::string text;
    double time = Input::Unstamped;
};

// Count stands last in the enum, so its value is the number of real keys and sizes the arrays
// below.
constexpr int KeyCount = static_cast<int>(Key::Count);

// Held lasts from press to release, while pressed, released, text and scroll describe a single
// frame and are rebuilt by each BeginFrame.
struct InputState {
    std::deque<Event> queue;
    std::vector<Touch> touches; // in the order the fingers went down
    std::array<bool, KeyCount> held{};
    std::array<bool, KeyCount> pressed{};
    std::array<bool, KeyCount> released{};
    std::string text;
    Vector2 mouse{0, 0};
    Vector2 screen{720, 1280};
    Vector2 scrollPending{0, 0}, scroll{0, 0}, scrollAt{0, 0};
    std::unique_ptr<InputSource> source;
    std::function<void(const InputEvent&)> observer;
    double frameTime = 0; // the time of the last BeginFrame
    double eventClock = 0;
    bool spaceTaps = false;
    // Follows what has been queued, not what has been applied, so a repeated Space down is dropped
    // before it reaches the queue.
    bool spaceFingerDown = false;
};

// The one state behind all the static calls, made on first use. Nothing locks it, so callers have
// to share a thread.
InputState& I()
{
    static InputState s;
    return s;
}

// Indexed by the enum's value, so the order must match Key exactly. A key added there without a
// name here would leave a null entry, which KeyFromName would then compare against.
constexpr const char* KeyNames[KeyCount] = {"Escape", "Space", "Return", "Backspace", "Delete",
                                            "Left",   "Right", "Up",     "Down",      "Home",
                                            "End",    "Tab",   "Back",   "R",         "F11"};

// The pointer goes into the touches vector and is good only until a touch is added or erased.
Touch* findTouch(int finger)
{
    for (Touch& t : I().touches)
        if (t.fingerId == finger)
            return &t;
    return nullptr;
}

bool ended(const Touch& t)
{
    return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
}

// Applies one event to this frame; false when it has to wait for the next frame (a finger or key
// that already changed state this frame), so that every down and up is seen in a frame of its own.
bool apply(const Event& e)
{
    InputState& s = I();
    // An unstamped event takes the frame's time here, while the event itself stays unstamped for
    // the observer.
    const double time = e.time == Input::Unstamped ? s.frameTime : e.time;
    switch (e.type) {
    case Event::Type::Pointer: {
        if (e.finger == 0)
            s.mouse = e.position;
        Touch* t = findTouch(e.finger);
        if (e.down) {
            // The finger lifted this frame and its touch is still listed to show that. A new down
            // waits until the next BeginFrame has erased it, so one finger never has two touches.
            if (t && ended(*t))
                return false;
            if (t) { // down again while down: only a move
                t->deltaPosition += e.position - t->position;
                t->position = e.position;
                // Began must survive moves in the same frame, since it is how the game sees the
                // press; the movement still adds up in deltaPosition.
                if (t->phase != TouchPhase::Began && t->deltaPosition != Vector2(0, 0))
                    t->phase = TouchPhase::Moved;
                return true;
            }
            Touch n;
            n.fingerId = e.finger;
            n.position = e.position;
            n.phase = TouchPhase::Began;
            n.time = time;
            s.touches.push_back(n);
            return true;
        }
        if (!t)
            return true; // an up without a down
        // A down and up queued together take two frames: the first shows Began and refuses the up,
        // the second sets the touch to Stationary and then applies the up as Ended. The third
        // erases it.
        if (t->phase == TouchPhase::Began)
            return false;
        if (ended(*t))
            return true;
        t->deltaPosition += e.position - t->position;
        t->position = e.position;
        t->phase = TouchPhase::Ended;
        t->time = time;
        return true;
    }
    case Event::Type::Move: {
        // Set before the touch is looked up, so the mouse position also follows a pointer that is
        // not pressed.
        if (e.finger == 0)
            s.mouse = e.position;
        Touch* t = findTouch(e.finger);
        if (!t || ended(*t))
            return true;
        t->deltaPosition += e.position - t->position;
        t->position = e.position;
        if (t->phase != TouchPhase::Began && t->deltaPosition != Vector2(0, 0)) {
            t->phase = TouchPhase::Moved;
            t->time = time;
        }
        return true;
    }
    case Event::Type::Key: {
        const int k = static_cast<int>(e.key);
        // Guards the array indexes below. Returning true drops the event, where false would keep
        // it queued for good.
        if (k < 0 || k >= KeyCount)
            return true;
        if (e.down) {
            if (s.released[k])
                return false;
            // A repeated down of a key already held is not a new press.
            if (!s.held[k])
                s.pressed[k] = true;
            s.held[k] = true;
        } else {
            if (s.pressed[k])
                return false;
            // An up for a key that was not held, for instance after a cancel let it go, reports no
            // release.
            if (s.held[k])
                s.released[k] = true;
            s.held[k] = false;
        }
        return true;
    }
    case Event::Type::Text:
        s.text += e.text;
        return true;
    case Event::Type::Cancel:
        // Canceled touches stay listed for the rest of this frame, so the game can see them end,
        // and held keys report a release as if let go.
        for (Touch& t : s.touches)
            if (!ended(t))
                t.phase = TouchPhase::Canceled;
        for (int k = 0; k < KeyCount; ++k)
            if (s.held[k]) {
                s.held[k] = false;
                s.released[k] = true;
            }
        return true;
    }
    return true;
}

} // namespace

bool KeyFromName(std::string_view name, Key& out)
{
    for (int k = 0; k < KeyCount; ++k)
        if (name == KeyNames[k]) {
            out = static_cast<Key>(k);
            return true;
        }
    return false;
}

const char* KeyName(Key key)
{
    const int k = static_cast<int>(key);
    return k >= 0 && k < KeyCount ? KeyNames[k] : "";
}

int Input::touchCount()
{
    return static_cast<int>(I().touches.size());
}

namespace {
// What an index with no touch reads as: no finger, and a phase no game code acts on as a press.
Touch outOfRange()
{
    Touch t;
    t.fingerId = -1;
    t.phase = TouchPhase::Canceled;
    t.tapCount = 0;
    return t;
}
} // namespace

Touch Input::GetTouch(int index)
{
    const auto& t = I().touches;
    return index >= 0 && index < static_cast<int>(t.size()) ? t[index] : outOfRange();
}

// This is the live list, not a copy: the next BeginFrame changes it under whoever keeps the
// reference.
const std::vector<Touch>& Input::touches()
{
    return I().touches;
}

// The mouse is read from finger 0, so buttons other than 0 are never down.
bool Input::GetMouseButton(int button)
{
    const Touch* t = button == 0 ? findTouch(0) : nullptr;
    return t && !ended(*t);
}

bool Input::GetMouseButtonDown(int button)
{
    const Touch* t = button == 0 ? findTouch(0) : nullptr;
    return t && t->phase == TouchPhase::Began;
}

bool Input::GetMouseButtonUp(int button)
{
    const Touch* t = button == 0 ? findTouch(0) : nullptr;
    // A canceled touch counts as a button up too.
    return t && ended(*t);
}

Vector2 Input::mousePosition()
{
    return I().mouse;
}

namespace {
int keyIndex(Key key)
{
    const int k = static_cast<int>(key);
    return k >= 0 && k < KeyCount ? k : -1;
}
} // namespace

bool Input::GetKey(Key key)
{
    return keyIndex(key) >= 0 && I().held[keyIndex(key)];
}
bool Input::GetKeyDown(Key key)
{
    return keyIndex(key) >= 0 && I().pressed[keyIndex(key)];
}
bool Input::GetKeyUp(Key key)
{
    return keyIndex(key) >= 0 && I().released[keyIndex(key)];
}
const std::string& Input::inputString()
{
    return I().text;
}

void Input::SetObserver(std::function<void(const InputEvent&)> observer)
{
    I().observer = std::move(observer);
}

void Input::QueuePointer(int fingerId, Vector2 position, bool down, double time)
{
    Event e;
    e.type = Event::Type::Pointer;
    e.finger = fingerId;
    e.position = position;
    e.down = down;
    e.time = time;
    I().queue.push_back(e);
}

void Input::QueuePointerMove(int fingerId, Vector2 position, double time)
{
    Event e;
    e.type = Event::Type::Move;
    e.finger = fingerId;
    e.position = position;
    e.time = time;
    I().queue.push_back(e);
}

void Input::SetEventClock(double now)
{
    I().eventClock = now;
}

double Input::EventTime(double ageSeconds)
{
    const InputState& s = I();
    return std::max(s.frameTime, s.eventClock - std::max(0.0, ageSeconds));
}

void Input::QueueKey(Key key, bool down)
{
    Event e;
    e.type = Event::Type::Key;
    e.key = key;
    e.down = down;
    I().queue.push_back(e);
}

void Input::QueueText(const std::string& utf8)
{
    if (utf8.empty())
        return;
    Event e;
    e.type = Event::Type::Text;
    e.text = utf8;
    I().queue.push_back(e);
}

void Input::SetSpaceIsTap(bool on)
{
    I().spaceTaps = on;
}

bool Input::SpaceIsTap()
{
    return I().spaceTaps;
}

void Input::QueueSpaceFinger(bool down, double time)
{
    InputState& s = I();
    // A down needs Space to be a tap and its finger to be up; an up needs only that the finger is
    // down, whatever the setting is by then.
    if (down ? !s.spaceTaps || s.spaceFingerDown : !s.spaceFingerDown)
        return;
    s.spaceFingerDown = down;
    QueuePointer(SpaceFingerId, SpaceTouchPosition(), down, time);
}

void Input::CancelAll()
{
    // Cleared at once because the queued cancel will end the finger. The key's later up then
    // queues nothing, and the next Space down starts a new touch.
    I().spaceFingerDown = false;
    Event e;
    e.type = Event::Type::Cancel;
    I().queue.push_back(e);
}

void Input::SetScreenSize(Vector2 pixels)
{
    I().screen = pixels;
}
Vector2 Input::screenSize()
{
    return I().screen;
}

Vector2 Input::SpaceTouchPosition()
{
    // On the default 720 x 1280 screen this is (360, 192).
    return Vector2(I().screen.x * 0.5f, I().screen.y * 0.15f);
}

// The previous source is destroyed here, so a source must not replace itself from within its own
// Poll.
void Input::SetSource(std::unique_ptr<InputSource> source)
{
    I().source = std::move(source);
}
InputSource* Input::Source()
{
    return I().source.get();
}

namespace {
// Passes an event that took effect to the observer (typed text is not passed on).
void observe(const Event& e)
{
    const auto& observer = I().observer;
    if (!observer || e.type == Event::Type::Text)
        return;
    InputEvent out;
    out.type = e.type == Event::Type::Pointer ? InputEvent::Type::Pointer
               : e.type == Event::Type::Move  ? InputEvent::Type::Move
               : e.type == Event::Type::Key   ? InputEvent::Type::Key
                                              : InputEvent::Type::Cancel;
    out.fingerId = e.finger;
    out.position = e.position;
    out.down = e.down;
    out.key = e.key;
    out.time = e.time;
    observer(out);
}
} // namespace

void Input::BeginFrame(double gameTime)
{
    InputState& s = I();
    s.frameTime = gameTime;
    // Polled before the queue is drained, so what the source queues for this time takes effect in
    // this same frame.
    if (s.source)
        s.source->Poll(gameTime);

    // Last frame's ended touches go; the others rest until an event moves or lifts them.
    std::erase_if(s.touches, [](const Touch& t) { return ended(t); });
    for (Touch& t : s.touches) {
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = Vector2(0, 0);
    }
    s.pressed.fill(false);
    s.released.fill(false);
    s.text.clear();
    // Turns that arrived since the last frame are shown for this one only.
    s.scroll = s.scrollPending;
    s.scrollPending = Vector2(0, 0);

    // Once an event of a finger or key waits for the next frame, the later ones of the same finger
    // or key wait behind it, and a cancel waits behind everything, so the order is kept. An event
    // stamped later than this frame waits for the frame that reaches its time.
    constexpr double slack = 1e-6;
    // Kept apart from the queue so that a refused event is not tried again in this frame and the
    // loop comes to an end.
    std::deque<Event> waiting;
    std::set<int> heldFingers, heldKeys;
    bool allHeld = false;
    while (!s.queue.empty()) {
        Event e = std::move(s.queue.front());
        s.queue.pop_front();
        bool wait = allHeld;
        if (!wait && (e.type == Event::Type::Pointer || e.type == Event::Type::Move))
            wait = heldFingers.count(e.finger) > 0;
        else if (!wait && e.type == Event::Type::Key)
            wait = heldKeys.count(static_cast<int>(e.key)) > 0;
        else if (!wait && e.type == Event::Type::Cancel)
            wait = !waiting.empty();
        // An event stamped 1.010 waits at frame 1.000 and applies at 1.016, its touch still
        // carrying 1.010. Unstamped is minus infinity and never waits here.
        if (!wait && e.time > gameTime + slack)
            wait = true;
        if (!wait && apply(e)) {
            observe(e);
            continue;
        }
        // Any refusal, by time or by state, blocks this finger or key for the rest of the frame;
        // other fingers and keys go on.
        if (e.type == Event::Type::Pointer || e.type == Event::Type::Move)
            heldFingers.insert(e.finger);
        else if (e.type == Event::Type::Key)
            heldKeys.insert(static_cast<int>(e.key));
        else if (e.type == Event::Type::Cancel)
            allHeld = true;
        waiting.push_back(std::move(e));
    }
    // The queue is empty by now, even of events the observer added during the loop, so this
    // overwrites nothing.
    s.queue = std::move(waiting);
}

Vector2 Input::mouseScrollDelta()
{
    return I().scroll;
}
Vector2 Input::scrollPosition()
{
    return I().scrollAt;
}

// Goes around the event queue: turns between two frames add up, and the last position stands for
// them all.
void Input::QueueScroll(Vector2 position, Vector2 notches)
{
    InputState& s = I();
    s.scrollPending += notches;
    s.scrollAt = position;
}

// Drops the queue, source, observer and Space setting; only the screen size is kept, as it belongs
// to the window.
void Input::Reset()
{
    InputState& s = I();
    const Vector2 screen = s.screen;
    s = InputState{};
    s.screen = screen;
}

} // namespace platform
