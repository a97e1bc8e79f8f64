// ScriptedInput: reading the event list and feeding it to Input frame by frame.
#include "platform/input/ScriptedInput.h"

#include "platform/core/Log.h"
#include "platform/file/WholeFile.h"
#include "platform/json/JSONNode.h"

#include <algorithm>
#include <sstream>

namespace platform {

namespace {

bool readEntry(const JSONNode& node, ScriptedInput::Entry& e, std::string& problem)
{
    using Kind = ScriptedInput::Entry::Kind;
    if (!node.IsObject()) {
        problem = "not an object";
        return false;
    }
    const JSONNode t = node.Get("t");
    if (!t.IsNumber()) {
        problem = "no time \"t\"";
        return false;
    }
    e.t = t.AsDouble();
    if (node.HasKey("tap")) {
        const JSONNode path = node.Get("tap");
        if (!path.IsString() || path.Value().empty()) {
            problem = "\"tap\" is not a path";
            return false;
        }
        e.kind = Kind::Tap;
        e.path = path.Value();
        e.finger = node.Get("finger").AsInt();
        return true;
    }
    if (node.HasKey("waitWhile")) {
        const JSONNode path = node.Get("waitWhile");
        if (!path.IsString() || path.Value().empty()) {
            problem = "\"waitWhile\" is not a path";
            return false;
        }
        e.kind = Kind::WaitWhile;
        e.path = path.Value();
        return true;
    }
    if (node.HasKey("key")) {
        const std::string name = node.Get("key").Value();
        // Scripts name the phone's back button as such; the desktop's key is "Escape".
        if (name == "back") {
            e.key = Key::Back;
        } else if (!KeyFromName(name, e.key)) {
            problem = "unknown key \"" + name + "\"";
            return false;
        }
        if (node.HasKey("down")) {
            e.kind = Kind::Key;
            e.down = node.Get("down").AsBool();
        } else {
            e.kind = Kind::KeyPress;
        }
        return true;
    }
    if (node.HasKey("text")) {
        e.kind = Kind::Text;
        e.text = node.Get("text").Value();
        return true;
    }
    if (node.HasKey("cancel")) {
        e.kind = Kind::Cancel;
        if (!node.Get("cancel").AsBool()) {
            problem = "\"cancel\" is false";
            return false;
        }
        return true;
    }
    if (node.HasKey("finger") || node.HasKey("x") || node.HasKey("y") || node.HasKey("down")) {
        e.finger = node.Get("finger").AsInt();
        e.position = Vector2(node.Get("x").AsFloat(), node.Get("y").AsFloat());
        if (node.HasKey("down")) {
            e.kind = Kind::Pointer;
            e.down = node.Get("down").AsBool();
        } else {
            e.kind = Kind::Move;
        }
        return true;
    }
    problem = "nothing to do";
    return false;
}

} // namespace

ScriptedInput::ScriptedInput(const JSONNode& events)
{
    if (!events.IsArray()) {
        Log::Write("Input script is not a JSON array");
        return;
    }
    // Counts skipped entries as well, so the number in the log is the entry's position in the
    // array, starting at 0.
    int index = 0;
    for (const JSONNode& node : events.Children()) {
        Entry e;
        std::string problem;
        if (readEntry(node, e, problem))
            script.push_back(std::move(e));
        else
            Log::Write("Input script: entry " + std::to_string(index) + " skipped (" + problem + ")");
        ++index;
    }
    // Poll walks the script front to back and stops at the first entry not yet due, so it must be
    // sorted. The sort is stable so that a down and an up at the same time keep their order.
    std::stable_sort(script.begin(), script.end(), [](const Entry& a, const Entry& b) { return a.t < b.t; });
}

ScriptedInput::ScriptedInput(std::vector<Entry> entries) : script(std::move(entries))
{
    std::stable_sort(script.begin(), script.end(), [](const Entry& a, const Entry& b) { return a.t < b.t; });
}

// Text that holds no array still gives an object, one with no entries and a line in the log, where
// FromFile returns null.
std::unique_ptr<ScriptedInput> ScriptedInput::FromText(std::string_view json)
{
    return std::make_unique<ScriptedInput>(JSONNode::Parse(json));
}

std::unique_ptr<ScriptedInput> ScriptedInput::FromFile(const std::string& path)
{
    // A script of touches for one run; a file far larger than any written by hand or by a recorder
    // is refused rather than parsed.
    constexpr std::size_t MaxScriptBytes = 32 * 1024 * 1024;
    std::string text;
    const FileRead read = ReadWholeFile(path, MaxScriptBytes, text);
    if (!read.ok()) {
        Log::Write("Input script couldn't be read: " + path +
                   (read.reason.empty() ? "" : " (" + read.reason + ")"));
        return nullptr;
    }
    const JSONNode events = JSONNode::Parse(text);
    if (!events.IsArray()) {
        Log::Write("Input script is not a JSON array: " + path);
        return nullptr;
    }
    return std::make_unique<ScriptedInput>(events);
}

void ScriptedInput::Poll(double gameTime)
{
    // As in a window, Space in play is also the finger it holds down. Fingers keep the entry's own time, so
    // a tap is judged when the script says it happened, whatever the frame that reads it.
    auto key = [](Key k, bool down, double time) {
        Input::QueueKey(k, down);
        if (k == Key::Space)
            Input::QueueSpaceFinger(down, time);
    };
    // A small tolerance, so an event at 1.5 s is not a frame late because the clock summed 1/60 steps.
    constexpr double slack = 1e-6;
    while (failed.empty() && next < script.size() && script[next].t + shift <= gameTime + slack) {
        if (script[next].kind == Entry::Kind::WaitWhile) {
            Vector2 ignored;
            std::string problem;
            if (tapResolver && tapResolver(script[next].path, ignored, problem)) {
                shift = gameTime - script[next].t;
                return;
            }
        }
        const Entry& e = script[next++];
        const double at = std::min(e.t + shift, gameTime);
        switch (e.kind) {
        case Entry::Kind::Pointer:
            Input::QueuePointer(e.finger, e.position, e.down, at);
            break;
        case Entry::Kind::Move:
            Input::QueuePointerMove(e.finger, e.position, at);
            break;
        case Entry::Kind::Key:
            key(e.key, e.down, at);
            break;
        case Entry::Kind::KeyPress:
            key(e.key, true, at);
            key(e.key, false, at);
            break;
        case Entry::Kind::Text:
            Input::QueueText(e.text);
            break;
        case Entry::Kind::Cancel:
            Input::CancelAll();
            break;
        case Entry::Kind::Tap:
            if (!tap(e))
                return;
            break;
        case Entry::Kind::WaitWhile:
            break;
        }
    }
}

// Queues a whole tap at the point the path resolves to now. Both events go without a time, so each
// takes that of the frame that applies it. On failure it records why and returns false, which ends
// the script.
bool ScriptedInput::tap(const Entry& e)
{
    Vector2 screen;
    // This text stands when no resolver is set. A resolver that fails can replace it with its own
    // reason.
    std::string problem = "nothing resolves tap paths here";
    if (tapResolver && tapResolver(e.path, screen, problem)) {
        // The up waits for the next frame behind the down, so the UI sees a whole tap.
        Input::QueuePointer(e.finger, screen, true);
        Input::QueuePointer(e.finger, screen, false);
        return true;
    }
    std::ostringstream line;
    line << "cannot tap \"" << e.path << "\" at " << e.t << " s: " << problem;
    // Set before the callback runs, so failure() already has the reason there. It also keeps Poll
    // from playing further entries, so the callback runs once.
    failed = line.str();
    Log::Write("Input script: " + failed);
    if (onFailure)
        onFailure(failed);
    return false;
}

} // namespace platform
