// ScriptedInput: an input source that plays a JSON list of timed events, for headless runs and
// scene tests. Times are game seconds; an event is fed at the first frame whose game time has
// reached it. Each entry is an object with "t" and one of:
//   {"t": 1.5, "finger": 0, "x": 360, "y": 200, "down": true}   a finger goes down (false: up)
//   {"t": 1.55, "finger": 0, "x": 380, "y": 210}                a finger moves
//   {"t": 2, "key": "Escape", "down": true}                     a key goes down (false: up); without
//                                                               "down" the key is pressed and released;
//                                                               Space also holds its finger, as in a window
//   {"t": 3, "text": "abc"}                                     typed text
//   {"t": 4, "cancel": true}                                    every touch cancelled
// "finger" defaults to 0 (the mouse) and "x"/"y" to 0. Entries run in time order; entries with
// the same time keep their order in the file.
#pragma once

#include "platform/input/Input.h"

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
        enum class Kind { Pointer, Move, Key, KeyPress, Text, Cancel } kind = Kind::Pointer;
        int finger = 0;
        Vector2 position{0, 0};
        bool down = false;
        Key key = Key::Escape;
        std::string text;
    };

    // Entries that cannot be read (no number "t", an unknown key, nothing to do) are skipped with a
    // log line naming their index.
    explicit ScriptedInput(const JSONNode& events);
    explicit ScriptedInput(std::vector<Entry> entries);
    static std::unique_ptr<ScriptedInput> FromText(std::string_view json);
    // Null (and a log line) when the file cannot be read or holds no JSON array.
    static std::unique_ptr<ScriptedInput> FromFile(const std::string& path);

    void Poll(double gameTime) override;

    const std::vector<Entry>& entries() const { return script; }
    int remaining() const { return static_cast<int>(script.size() - next); }
    bool finished() const { return next >= script.size(); }

private:
    std::vector<Entry> script;
    size_t next = 0;
};

} // namespace platform
