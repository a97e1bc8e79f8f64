// Replay: the replay file's JSON form, its checks, and the content hashes of a song's files.
#include "game/replay/Replay.h"

#include "Library/Crypto.h"
#include "Library/Md5.h"
#include "platform/device/Device.h"
#include "platform/file/WholeFile.h"

#include <cmath>
#include <filesystem>
#include <limits>

using namespace platform;
namespace fs = std::filesystem;

namespace {

// Turns a recorded run into JSON text and back, and computes the hash and file paths that go with
// it. Saving runs from ToJson through eventJson and clockJson to one whole-file write. Loading
// reads the file under a size cap and hands the text to Parse, which checks each part through
// parseEvent and parseClock before a caller sees it. The reader helpers keep no state and report
// failure through a bool and a message, which each level wraps with its own context. Writer and
// reader share the phase names and the format name, so a change here affects both directions.
constexpr const char* FormatName = "tambrel-replay";

// Touch phases as the file names them, in the order of InputEvent's pointer types and ups.
constexpr const char* Began = "began";
constexpr const char* Moved = "moved";
constexpr const char* Ended = "ended";

// A run of a long song records a few thousand events in some hundred kilobytes; a file far larger
// was not written by the game. Parsed, a replay takes some twenty times its size (8 MB: about
// 100,000 events and 200 MB), so the cap keeps a crafted one well within a phone's memory.
constexpr std::size_t MaxReplayBytes = 8 * 1024 * 1024;
// The chart a replay names is a MIDI file of the song cache.
constexpr std::size_t MaxChartBytes = 64 * 1024 * 1024;

// Reads at most maxBytes into out. The reason is stored whenever why is given, even after a good
// read, so callers go by the returned bool.
bool readBytes(const std::string& path, std::size_t maxBytes, std::string& out, std::string* why = nullptr)
{
    const platform::FileRead read = platform::ReadWholeFile(path, maxBytes, out);
    if (why)
        *why = read.reason;
    return read.ok();
}

// Optional keys are written only when they carry something, and parseEvent must accept their
// absence. A touch, a key and a cancel each have their own marker key, by which the reader tells
// them apart.
JSONNode eventJson(const ReplayEvent& e)
{
    JSONNode o = JSONNode::NewObject();
    o.Add("t", JSONNode(e.t));
    o.Add("screen", JSONNode(e.screen));
    o.Add("wait", JSONNode(e.wait));
    if (e.playing)
        o.Add("playing", JSONNode(true));
    // A step counts only while the song clock runs. Leaving the key out lets the event read back
    // with its default of -1.
    if (e.playing && e.step >= 0)
        o.Add("step", JSONNode(e.step));
    const InputEvent& in = e.input;
    switch (in.type) {
    case InputEvent::Type::Pointer:
    case InputEvent::Type::Move:
        // Type and down fold into one phase word: a Move is "moved" whatever its down flag, a
        // Pointer is "began" when down and "ended" when up.
        o.Add("touch", JSONNode(in.type == InputEvent::Type::Move ? Moved : in.down ? Began : Ended));
        o.Add("finger", JSONNode(in.fingerId));
        o.Add("x", JSONNode(in.position.x));
        o.Add("y", JSONNode(in.position.y));
        break;
    case InputEvent::Type::Key:
        o.Add("key", JSONNode(KeyName(in.key)));
        o.Add("down", JSONNode(in.down));
        break;
    case InputEvent::Type::Cancel:
        o.Add("cancel", JSONNode(true));
        break;
    }
    return o;
}

// The finite check matters because a comparison with NaN is false, so range tests written as "too
// small or too large" would let it through.
bool finiteNumber(const JSONNode& node)
{
    return node.IsNumber() && std::isfinite(node.AsDouble());
}

// A touch point is kept as a float: a number beyond its range would reach the game as infinity.
bool screenCoordinate(const JSONNode& node)
{
    // For example, 1e39 is a finite double but exceeds the largest float, about 3.4e38, and is
    // refused.
    return finiteNumber(node) && std::abs(node.AsDouble()) <= std::numeric_limits<float>::max();
}

// The range is tested on the double before anyone converts it to int, since converting an
// out-of-range value is undefined in C++. So 7.0 passes, while 7.5 and 3000000000 do not.
bool wholeInt(const JSONNode& node)
{
    if (!finiteNumber(node))
        return false;
    const double v = node.AsDouble();
    return v == std::floor(v) && v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max();
}

// Expects a freshly made event: fields whose keys are absent keep their defaults. On failure e may
// be half filled, and why holds a phrase that Parse puts after "the replay's event N".
bool parseEvent(const JSONNode& o, ReplayEvent& e, std::string& why)
{
    if (!o.IsObject() || !finiteNumber(o.Get("t")) || !finiteNumber(o.Get("wait")) ||
        !o.Get("screen").IsString()) {
        why = "needs a number \"t\", a number \"wait\" and a \"screen\"";
        return false;
    }
    e.t = o.Get("t").AsDouble();
    e.wait = o.Get("wait").AsDouble();
    e.screen = o.Get("screen").Value();
    e.playing = o.Get("playing").AsBool();
    // Only a present step is checked; without the key the event keeps -1, which is how a recording
    // without clock steps looks.
    if (o.HasKey("step")) {
        const JSONNode step = o.Get("step");
        if (!step.IsNumber() || step.AsDouble() < 0 || step.AsDouble() != std::floor(step.AsDouble())) {
            why = "has a \"step\" that is no whole number from 0 on";
            return false;
        }
        e.step = step.AsLong();
    }
    InputEvent& in = e.input;
    // The markers are tried in the order touch, key, cancel, and the first one found decides, so
    // an event carrying both "touch" and "key" is read as a touch.
    if (o.HasKey("touch")) {
        const std::string phase = o.Get("touch").Value();
        if (phase == Began || phase == Ended) {
            in.type = InputEvent::Type::Pointer;
            in.down = phase == Began;
        } else if (phase == Moved) {
            // A move leaves down at its default, as the file has no key for it.
            in.type = InputEvent::Type::Move;
        } else {
            why = "has the touch phase \"" + phase + "\" (began, moved or ended)";
            return false;
        }
        // Checked before the narrowing reads below, so finger fits an int and both coordinates fit
        // a float.
        if (!wholeInt(o.Get("finger")) || !screenCoordinate(o.Get("x")) || !screenCoordinate(o.Get("y"))) {
            why = "is a touch without a whole number \"finger\" and a screen point \"x\", \"y\"";
            return false;
        }
        in.fingerId = o.Get("finger").AsInt();
        in.position = Vector2(o.Get("x").AsFloat(), o.Get("y").AsFloat());
        return true;
    }
    if (o.HasKey("key")) {
        // KeyFromName both tests the name and fills in.key. A key event needs an explicit "down",
        // whereas a touch takes it from its phase.
        if (!KeyFromName(o.Get("key").Value(), in.key) || !o.Get("down").IsBool()) {
            why = "is a key without a known \"key\" name and a bool \"down\"";
            return false;
        }
        in.type = InputEvent::Type::Key;
        in.down = o.Get("down").AsBool();
        return true;
    }
    if (o.Get("cancel").AsBool()) {
        in.type = InputEvent::Type::Cancel;
        return true;
    }
    why = "is neither a touch, a key nor a cancel";
    return false;
}

// The clock's steps as runs of equal advances, [advance, count]: headless every step is the same.
JSONNode clockJson(const std::vector<double>& advances)
{
    // Advances of 0.5, 0.5, 0.25 become [[0.5, 2], [0.25, 1]]. An empty clock gives an empty list.
    JSONNode list = JSONNode::NewArray();
    for (size_t i = 0; i < advances.size();) {
        size_t n = 1;
        // Compares the doubles exactly: merging nearly equal advances would change the clock a
        // playback follows.
        while (i + n < advances.size() && advances[i + n] == advances[i])
            ++n;
        JSONNode run = JSONNode::NewArray();
        run.Add(JSONNode(advances[i]));
        run.Add(JSONNode(static_cast<long long>(n)));
        list.Add(run);
        i += n;
    }
    return list;
}

// A replay of three hours at 120 steps a second is far below this; more is no replay of a run.
constexpr double maxClockSteps = 3 * 3600 * 120;

// Undoes clockJson by writing each advance out count times, so [[0.5, 2], [0.25, 1]] gives three
// steps. On failure out may hold the runs read so far.
bool parseClock(const JSONNode& list, std::vector<double>& out, std::string& why)
{
    out.clear();
    if (!list.IsArray()) {
        why = "the replay's \"clock\" is not a list";
        return false;
    }
    for (int i = 0; i < list.Count(); ++i) {
        const JSONNode run = list.At(i);
        const JSONNode count = run.At(1);
        // The total is tested before the insert below, so a huge count is refused without
        // allocating for it. The sum is done in double, where it cannot wrap around. The limit is
        // 1,296,000 steps over all runs together, not for each one.
        if (!run.IsArray() || run.Count() != 2 || !finiteNumber(run.At(0)) || !count.IsNumber() ||
            count.AsDouble() < 1 || count.AsDouble() != std::floor(count.AsDouble()) ||
            out.size() + count.AsDouble() > maxClockSteps) {
            why = "the replay's clock run " + std::to_string(i) + " is not [advance, count]";
            return false;
        }
        out.insert(out.end(), static_cast<size_t>(count.AsLong()), run.At(0).AsDouble());
    }
    return true;
}

} // namespace

std::string Replay::ToJson() const
{
    JSONNode o = JSONNode::NewObject();
    o.Add("format", JSONNode(FormatName));
    o.Add("version", JSONNode(version));
    // Widened to long long so that seeds above the int range keep their value.
    o.Add("seed", JSONNode(static_cast<long long>(seed)));
    o.Add("songId", JSONNode(songId));
    o.Add("chartMd5", JSONNode(chartMd5));
    o.Add("audioMd5", JSONNode(audioMd5));
    // Parse refuses a replay whose song is not an object, so a missing record is written as an
    // empty one.
    o.Add("song", song.IsObject() ? song : JSONNode::NewObject());
    JSONNode result = JSONNode::NewObject();
    result.Add("completed", JSONNode(completed));
    result.Add("score", JSONNode(score));
    result.Add("stars", JSONNode(stars));
    result.Add("landings", JSONNode(landings));
    o.Add("result", result);
    if (quickStart)
        o.Add("quickStart", JSONNode(true));
    JSONNode list = JSONNode::NewArray();
    for (const ReplayEvent& e : events)
        list.Add(eventJson(e));
    o.Add("events", list);
    o.Add("clockStep", JSONNode(clockStep));
    o.Add("clock", clockJson(clock));
    return o.ToString();
}

// Everything is gathered in a local replay and moved to out only at the end, so a failed parse
// leaves the caller's replay as it was. Error is set on every false return.
bool Replay::Parse(std::string_view text, Replay& out, std::string& error)
{
    const JSONNode o = JSONNode::Parse(text);
    if (!o.IsObject()) {
        // A replay is written whole in one go: a start that reads as one but no closing brace is a
        // cut-short copy; one that ends but does not read is damaged inside.
        const bool begun = text.find(std::string("\"") + FormatName + "\"") != std::string_view::npos;
        // Trailing blanks are skipped because Save ends the file with a newline after the closing
        // brace.
        const size_t last = text.find_last_not_of(" \t\r\n");
        const bool ended = last != std::string_view::npos && text[last] == '}';
        if (!begun)
            error = "the file is not a replay (no JSON object)";
        else if (!ended)
            error = "the replay file is cut short (truncated)";
        else
            error = "the replay file is damaged (it does not read as JSON)";
        return false;
    }
    if (o.Get("format").Value() != FormatName) {
        error = "the file is not a replay (\"format\" is not \"" + std::string(FormatName) + "\")";
        return false;
    }
    if (!o.Get("version").IsNumber() || o.Get("version").AsInt() < 1) {
        error = "the replay has no format version";
        return false;
    }
    Replay r;
    r.version = o.Get("version").AsInt();
    // Tested before the remaining fields, so a newer file is reported as newer and not as lacking
    // something its format may have changed.
    if (r.version > FormatVersion) {
        error = "the replay is of format version " + std::to_string(r.version) +
                ", newer than this game reads (" + std::to_string(FormatVersion) + ")";
        return false;
    }
    const JSONNode seed = o.Get("seed");
    // The bounds are those of uint32_t, which a double holds exactly, so the cast below loses
    // nothing.
    if (!seed.IsNumber() || seed.AsDouble() < 0 || seed.AsDouble() > 4294967295.0 ||
        seed.AsDouble() != std::floor(seed.AsDouble())) {
        error = "the replay has no seed from 0 to 4294967295";
        return false;
    }
    r.seed = static_cast<uint32_t>(seed.AsLong());
    r.songId = o.Get("songId").Value();
    r.chartMd5 = o.Get("chartMd5").Value();
    r.audioMd5 = o.Get("audioMd5").Value();
    r.song = o.Get("song").Clone();
    // Empty hashes are refused here, and ChartMd5 returns an empty string on failure, so a replay
    // saved with such a hash will not load.
    if (!r.song.IsObject() || r.chartMd5.empty() || r.audioMd5.empty() || !o.Get("events").IsArray()) {
        error = "the replay lacks its song record, content hashes or events";
        return false;
    }
    const JSONNode result = o.Get("result");
    r.completed = result.Get("completed").AsBool();
    r.score = result.Get("score").AsInt();
    r.stars = result.Get("stars").AsInt();
    r.landings = result.Get("landings").AsInt();
    r.quickStart = o.Get("quickStart").AsBool();
    // The clock is optional: without the key the list stays empty. parseClock writes its message
    // straight into error.
    if (o.HasKey("clock") && !parseClock(o.Get("clock"), r.clock, error))
        return false;
    if (o.HasKey("clockStep")) {
        // Zero is accepted, as it stands for steps of more than one length.
        if (!finiteNumber(o.Get("clockStep")) || o.Get("clockStep").AsDouble() < 0) {
            error = "the replay's \"clockStep\" is no length of a step";
            return false;
        }
        r.clockStep = o.Get("clockStep").AsDouble();
    }
    const JSONNode events = o.Get("events");
    for (int i = 0; i < events.Count(); ++i) {
        // A new event each round, so no field carries over from the one before.
        ReplayEvent e;
        std::string why;
        if (!parseEvent(events.At(i), e, why)) {
            error = "the replay's event " + std::to_string(i) + " " + why;
            return false;
        }
        r.events.push_back(std::move(e));
    }
    out = std::move(r);
    return true;
}

// The path is added to whichever message applies, since Parse knows only the text.
bool Replay::Load(const std::string& path, Replay& out, std::string& error)
{
    std::string text;
    std::string why;
    if (!readBytes(path, MaxReplayBytes, text, &why)) {
        error = "the replay file " + path + " cannot be read" + (why.empty() ? "" : " (" + why + ")");
        return false;
    }
    if (!Parse(text, out, error)) {
        error += ": " + path;
        return false;
    }
    return true;
}

bool Replay::Save(const std::string& path) const
{
    return platform::WriteWholeFile(path, ToJson() + "\n");
}

std::string Replay::ChartMd5(const std::string& midiPath, bool encrypted)
{
    std::string bytes;
    if (!readBytes(midiPath, MaxChartBytes, bytes))
        return {};
    if (!encrypted)
        return Library::Md5::Hash(bytes);
    // The digest is taken over the deciphered bytes, so a chart gives the same hash whether it is
    // stored enciphered or plain. A chart that cannot be deciphered gives an empty string, like
    // one that cannot be read.
    const auto plain = Library::Crypto::DecryptToBytes(
        Library::ByteView(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    if (!plain)
        return {};
    return Library::Md5::Hash(std::string_view(reinterpret_cast<const char*>(plain->data()), plain->size()));
}

std::string Replay::LastPath()
{
    return (fs::path(Device::DataPath()) / "replays" / "last.json").string();
}

std::string Replay::BestPath(const std::string& songId)
{
    // Hashing the id gives a name of fixed length made of hex digits, whatever characters the id
    // contains.
    return (fs::path(Device::DataPath()) / "replays" / ("best-" + Library::Md5::Hash(songId) + ".json"))
        .string();
}
