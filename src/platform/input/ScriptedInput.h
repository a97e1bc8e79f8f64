// ScriptedInput: an input source that plays a JSON list of timed events, for headless runs and
// scene tests. Times are game seconds; an event is fed at the first step whose game time has
// reached it, and a finger's event keeps the entry's own time (Touch::time), so the game judges a
// tap when the script says it happened. Each entry is an object with "t" and one of:
//   {"t": 1.5, "finger": 0, "x": 360, "y": 200, "down": true}   a finger goes down (false: up)
//   {"t": 1.55, "finger": 0, "x": 380, "y": 210}                a finger moves
//   {"t": 3.2, "tap": "Canvas/Tabs/TabBar/1"}                   a finger goes down on the centre of
//                                                               the UI object at that scene path
//                                                               and up a frame later
//   {"t": 2, "key": "Escape", "down": true}                     a key goes down (false: up); without
//                                                               "down" the key is pressed and released;
//                                                               Space in play also holds its finger, as
//                                                               in a window; "back" is a phone's back
//                                                               button, "Escape" the desktop's key
//   {"t": 3, "text": "abc"}                                     typed text
//   {"t": 4, "cancel": true}                                    every touch cancelled
//   {"t": 5, "waitWhile": "Canvas/UIBoxLoading/Panel"}          the script holds while that path
//                                                               names something on screen (a request
//                                                               runs in wall time, the clock does not
//                                                               wait); later entries move on by as long
// "finger" defaults to 0 (the mouse) and "x"/"y" to 0. Entries run in time order; entries with
// the same time keep their order in the file. A tap's path is looked up when its time comes, in
// the scene of that moment; a path that names nothing to tap stops the script there (failure()).
#pragma once

#include "platform/input/Input.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class JSONNode;

class ScriptedInput : public InputSource {
public:
    struct Entry {
        double t = 0;
        enum class Kind { Pointer, Move, Key, KeyPress, Text, Cancel, Tap, WaitWhile } kind = Kind::Pointer;
        int finger = 0;
        Vector2 position{0, 0};
        bool down = false;
        Key key = Key::Escape;
        std::string text;
        std::string path; // a tap's or a wait's scene path
    };

    // Where a tap's path lies on screen now: true with the point, or false with why it names
    // nothing a finger can tap.
    using TapResolver = std::function<bool(const std::string& path, Vector2& screen, std::string& problem)>;

    // Entries that cannot be read (no number "t", an unknown key, a tap without a path, nothing to
    // do) are skipped with a log line naming their index.
    explicit ScriptedInput(const JSONNode& events);
    explicit ScriptedInput(std::vector<Entry> entries);
    static std::unique_ptr<ScriptedInput> FromText(std::string_view json);
    // Null (and a log line) when the file cannot be read or holds no JSON array.
    static std::unique_ptr<ScriptedInput> FromFile(const std::string& path);

    void Poll(double gameTime) override;

    void SetTapResolver(TapResolver resolver) { tapResolver = std::move(resolver); }
    // Called once when a tap cannot be played, with why (the path quoted); the same goes to the log.
    std::function<void(const std::string& failure)> onFailure;
    // Why the script stopped early; empty while it plays.
    const std::string& failure() const { return failed; }

    const std::vector<Entry>& entries() const { return script; }
    int remaining() const { return static_cast<int>(script.size() - next); }
    bool finished() const { return next >= script.size(); }

private:
    bool tap(const Entry& e);

    std::vector<Entry> script;
    size_t next = 0;
    double shift = 0; // how long waits have held the script
    TapResolver tapResolver;
    std::string failed;
};

} // namespace platform
