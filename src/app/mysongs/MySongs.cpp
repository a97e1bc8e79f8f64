// MySongs: the folder scan, the drop of a file onto the window, and the main thread's side of the
// worker: the chart it made is enciphered into the song cache, and what was learnt about each file
// (size, time, content digest, failure) is kept in an index so the next start needs no digest.
#include "app/mysongs/MySongs.h"

#include "Charting/OnsetFit.h"
#include "Library/Crypto.h"
#include "Library/Download.h"
#include "Library/libFile.h"
#include "app/dialogs/Toast.h"
#include "app/store/Language.h"
#include "platform/App.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/device/Device.h"
#include "platform/file/GuardedFile.h"
#include "platform/file/WholeFile.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include <sys/stat.h>

using platform::JSONNode;

namespace {

namespace fs = std::filesystem;

// The main thread's whole state, shared by every function below. The worker never touches it: jobs
// go out as copied strings and results come back as messages matched by file name, so the entries
// may be replaced while a chart is being made.
struct State {
    std::vector<MySongs::Entry> entries; // in folder order: sorted by name
    JSONNode index;                      // file name -> {"Size", "Time", "Hash", "Error"}
    bool indexLoaded = false;
    std::unique_ptr<ChartWorker> worker;
    ChartWorker::Charter charter;
    std::chrono::milliseconds readDeadline = ChartWorker::kReadDeadline;
    platform::Ref<platform::GameObject> host;
};

// Built on the first call and kept until the program ends, so no other static object's
// construction order matters.
State& S()
{
    static State s;
    return s;
}

// The persistent object that drains the worker every frame and joins it when the app ends.
class MySongsHost : public platform::Behaviour {
public:
    void Update() override { MySongs::Update(); }
    void OnDestroy() override
    {
        // The drop handler goes first, so no drop can start a new worker after Shutdown() has
        // joined the old one.
        platform::App::SetFileDropHandler({});
        MySongs::Shutdown();
    }
};

// Runs at the start of each Scan() but does its work only while no host is held, so the handlers
// are not installed again by later scans.
void ensureHost()
{
    State& s = S();
    if (s.host)
        return;
    platform::GameObject* go = platform::GameObject::Create("MySongs");
    platform::GameObject::DontDestroyOnLoad(go);
    go->AddComponent<MySongsHost>();
    s.host = go;
    platform::App::SetFileDropHandler([](const std::string& path) { MySongs::AddFile(path); });
    // The state is looked up on each call instead of capturing the worker, because SetCharter(),
    // SetReadDeadline() and Shutdown() destroy it. Messages not yet drained count as work too.
    platform::App::SetWallTimeWork([] {
        State& state = S();
        return state.worker && !state.worker->Idle();
    });
}

// Made on first need, so a charter or deadline set beforehand takes effect. The setters drop the
// worker, and the next call here builds one with the new values. An empty charter means the
// library's.
ChartWorker& worker()
{
    State& s = S();
    if (!s.worker)
        s.worker = std::make_unique<ChartWorker>(
            s.charter ? s.charter : ChartWorker::LibraryCharter(s.readDeadline), s.readDeadline);
    return *s.worker;
}

// Read from disk once and then kept in memory. The flag is set before the load, so a missing or
// damaged file is not read again on every call; whatever is not an object becomes an empty index.
JSONNode& index()
{
    State& s = S();
    if (!s.indexLoaded) {
        s.indexLoaded = true;
        s.index = Library::libFile::LoadFileJson(MySongs::filenameIndex);
        if (!s.index.IsObject())
            s.index = JSONNode::NewObject();
    }
    return s.index;
}

std::string lower(std::string text)
{
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // the bytes of a UTF-8 name can be where char is signed.
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The count is in the file clock's own ticks and epoch, so it serves only to be compared for
// equality with an earlier one. A failure gives 0.
int64_t writeTime(const fs::path& path)
{
    std::error_code error;
    const auto time = fs::last_write_time(path, error);
    return error ? 0 : static_cast<int64_t>(time.time_since_epoch().count());
}

// Nanoseconds of the inode change time: 5 s and 20 ns give 5000000020. Unlike the write time, a
// program cannot simply set it back, so a file replaced under its old size and write time is still
// noticed. A failure gives 0.
int64_t changeTime(const fs::path& path)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return 0;
    return static_cast<int64_t>(info.st_ctim.tv_sec) * 1000000000 + info.st_ctim.tv_nsec;
}

// The folder and the name rule are those the worker checks for a cached chart, so what
// writeChart() stores here is what work() later finds.
std::string chartPath(const std::string& hash)
{
    return Library::Download::pathDownloadFile() + "/" + ChartWorker::ChartFileName(hash);
}

bool chartCached(const std::string& hash)
{
    std::error_code error;
    const std::string path = chartPath(hash);
    // An empty file is no chart. On failure file_size returns the largest possible value, which
    // would pass the test for more than 0, so the error is checked last.
    return fs::is_regular_file(path, error) && fs::file_size(path, error) > 0 && !error;
}

// Builds a fresh record, so an earlier "Error" does not outlive a success, and saves the whole
// index at once. The entry's state must be set before the call, as it decides between "Error" and
// "OnsetFit".
void remember(const MySongs::Entry& entry)
{
    JSONNode record = JSONNode::NewObject();
    record.Set("Size", JSONNode(static_cast<double>(entry.size)));
    // The times are kept as text because a JSON number held as a double is exact only up to 2^53,
    // about 9.0e15, while nanosecond counts of today are near 1.7e18 and would be rounded.
    record.Set("Time", JSONNode(std::to_string(entry.time)));
    record.Set("Change", JSONNode(std::to_string(entry.change)));
    record.Set("Hash", JSONNode(entry.hash));
    if (entry.state == MySongs::Entry::State::Failed)
        record.Set("Error", JSONNode(entry.errorKey));
    else
        record.Set("OnsetFit", JSONNode(entry.onsetFit));
    index().Set(entry.file, record);
    Library::libFile::SaveFileJson(MySongs::filenameIndex, index());
}

void queue(MySongs::Entry& entry)
{
    entry.state = MySongs::Entry::State::Waiting;
    entry.progress = 0;
    entry.errorKey.clear();
    // The job gets copies of the strings and no pointer to the entry, which Scan() may replace
    // before the worker is done.
    worker().Queue({entry.file, entry.path, Library::Download::pathDownloadFile()});
}

// Accepts exactly 32 lowercase hex digits, the form of an MD5 text. A node that is no string
// becomes an empty text and fails on its length.
bool isDigest(const JSONNode& node)
{
    const std::string text = node.IsString() ? node.Value() : std::string();
    return text.size() == 32 && std::all_of(text.begin(), text.end(), [](char c) {
               return std::isdigit(static_cast<unsigned char>(c)) || (c >= 'a' && c <= 'f');
           });
}

bool isErrorKey(const JSONNode& node)
{
    // rfind from position 0 can match only at the start, so this is a prefix test: "mysong_error"
    // and "mysong_error_too_long" both pass.
    return node.IsString() && node.Value().rfind("mysong_error", 0) == 0;
}

// What the index knows of a file that has not changed since: ready, failed, or to be charted (true).
bool settle(MySongs::Entry& entry)
{
    const JSONNode known = index().Get(entry.file);
    // A damaged index may hold anything: only a record of the shape remember() writes is trusted.
    const bool same = known.IsObject() && known.Get("Size").IsNumber() &&
                      known.Get("Size").AsDouble() == static_cast<double>(entry.size) &&
                      known.Get("Time").Value() == std::to_string(entry.time) &&
                      known.Get("Change").Value() == std::to_string(entry.change) &&
                      isDigest(known.Get("Hash")) &&
                      (known.Get("Error").IsNone() || isErrorKey(known.Get("Error")));
    if (same) {
        entry.hash = known.Get("Hash").Value();
        // A recorded failure stands as long as size and times match, so a song that cannot be
        // charted is not tried again at every start.
        if (!known.Get("Error").IsNone()) {
            entry.state = MySongs::Entry::State::Failed;
            entry.errorKey = known.Get("Error").Value();
            return false;
        }
        // The index may outlive the cached chart. If the chart is gone, the entry falls through to
        // be charted again, with its digest already known.
        if (chartCached(entry.hash)) {
            entry.state = MySongs::Entry::State::Charted;
            if (const JSONNode fit = known.Get("OnsetFit"); fit.IsNumber())
                entry.onsetFit = std::clamp(fit.AsDouble(), 0.0, 1.0);
            return false;
        }
    }
    entry.state = MySongs::Entry::State::Waiting;
    return true;
}

// The name must match exactly, including case. The pointer holds only until Scan() or Shutdown()
// replaces or clears the entries.
MySongs::Entry* find(const std::string& file)
{
    for (MySongs::Entry& entry : S().entries)
        if (entry.file == file)
            return &entry;
    return nullptr;
}

// Both regular files of one size with the same bytes. Each is opened without blocking and read under
// the worker's read deadline, so a pipe put in either place, or a share that stops answering, holds
// nothing.
bool sameContent(const fs::path& a, const fs::path& b)
{
    const std::chrono::milliseconds deadline = S().readDeadline;
    std::string why;
    const std::unique_ptr<platform::GuardedFile> x = platform::GuardedFile::Open(a.string(), deadline, why);
    const std::unique_ptr<platform::GuardedFile> y =
        x ? platform::GuardedFile::Open(b.string(), deadline, why) : nullptr;
    // Different sizes settle the matter without reading a byte. A file that cannot be opened
    // counts as different, so AddFile() goes on to another name.
    if (!x || !y || x->size() != y->size())
        return false;
    constexpr size_t kBlock = 64 * 1024;
    std::vector<char> bx(kBlock), by(kBlock);
    for (;;) {
        const long long gx = x->Read(bx.data(), kBlock);
        const long long gy = y->Read(by.data(), kBlock);
        // The test for a negative count must come first, since the count then serves as an offset
        // into the block. A failed read also counts as different; two reads of 0 mean both files
        // ended together.
        if (gx < 0 || gx != gy || !std::equal(bx.begin(), bx.begin() + gx, by.begin()))
            return false;
        if (gx == 0)
            return true;
    }
}

// False both when the enciphering gives nothing and when the file cannot be written; Update()
// treats the two alike as a failed save.
bool writeChart(const std::string& hash, const std::vector<uint8_t>& midi)
{
    std::optional<Library::Bytes> sealed = Library::Crypto::EncryptFromBytes(midi, "");
    if (!sealed)
        return false;
    return platform::WriteWholeFile(
        chartPath(hash), std::string_view(reinterpret_cast<const char*>(sealed->data()), sealed->size()));
}

} // namespace

std::string MySongs::Folder()
{
    return platform::Device::DataPath() + "/my-songs";
}

bool MySongs::IsMySong(const std::string& IdMusic)
{
    return IdMusic.rfind(kIdPrefix, 0) == 0;
}

bool MySongs::IsSupported(const std::string& fileName)
{
    // Only the extension is judged, in any case: "Song.MP3" passes. A file named just ".mp3" does
    // not, because std::filesystem sees a leading dot as part of the stem.
    const std::string extension = lower(fs::path(fileName).extension().string());
    return extension == ".mp3" || extension == ".ogg" || extension == ".wav";
}

// Builds a new list beside the old one, so that unchanged files can take over what is known of
// them. Only new or altered files go through settle(), and only those it cannot answer for reach
// the worker.
void MySongs::Scan()
{
    ensureHost();
    State& s = S();
    std::error_code error;
    const fs::path folder = Folder();
    fs::create_directories(folder, error);

    std::vector<Entry> found;
    fs::directory_iterator items(folder, error);
    if (error)
        platform::Log::Write("Error: the song folder " + folder.string() +
                             " cannot be read: " + error.message());
    // Stepped without exceptions: a folder changed or taken away during the scan ends it, no more.
    for (; !error && items != fs::directory_iterator(); items.increment(error)) {
        const fs::directory_entry& item = *items;
        std::error_code itemError;
        // A directory is skipped even when its name ends like a song's.
        if (!IsSupported(item.path().filename().string()) || item.is_directory(itemError))
            continue;
        Entry entry;
        entry.file = item.path().filename().string();
        entry.path = item.path().string();
        if (!item.is_regular_file(itemError)) {
            // A symlink that leads nowhere or round in a loop, a pipe: its row says it cannot be
            // read, and the worker never opens it (a pipe would hold it forever).
            entry.state = Entry::State::Failed;
            entry.errorKey = "mysong_error_unreadable";
            found.push_back(std::move(entry));
            continue;
        }
        entry.size = item.file_size(itemError);
        entry.time = writeTime(item.path());
        entry.change = changeTime(item.path());
        found.push_back(std::move(entry));
    }
    std::sort(found.begin(), found.end(), [](const Entry& a, const Entry& b) {
        const std::string la = lower(a.file), lb = lower(b.file);
        // Names equal but for case are ordered by their exact bytes, so "A.mp3" comes before
        // "a.mp3" and the order does not depend on how the folder was listed.
        return la != lb ? la < lb : a.file < b.file;
    });

    // The count reveals a removed file. If one was removed and another added, the count is equal,
    // but the new one has no earlier entry and sets the flag below.
    bool changed = found.size() != s.entries.size();
    // These pointers into found stay valid because the vector neither grows nor is reordered from
    // here on.
    std::vector<Entry*> toChart;
    for (Entry& entry : found) {
        const Entry* before = find(entry.file);
        if (entry.state == Entry::State::Failed) {
            changed = changed || !before || before->state != Entry::State::Failed;
            continue;
        }
        if (before && before->size == entry.size && before->time == entry.time &&
            before->change == entry.change) {
            // The old entry is taken over with its state and progress, so a file still waiting or
            // being charted is not queued a second time.
            entry = *before;
            continue;
        }
        changed = true;
        if (settle(entry))
            toChart.push_back(&entry);
    }
    // The shortest files first, so a long one does not keep every other song waiting.
    std::stable_sort(toChart.begin(), toChart.end(),
                     [](const Entry* a, const Entry* b) { return a->size < b->size; });
    for (Entry* entry : toChart)
        queue(*entry);
    // The old entries are replaced only now, because the loop above still compares against them
    // through find().
    s.entries = std::move(found);
    if (changed)
        ++version;
}

bool MySongs::AddFile(const std::string& path)
{
    const fs::path source(path);
    const std::string name = source.filename().string();
    std::error_code error;
    if (!IsSupported(name) || !fs::is_regular_file(source, error)) {
        platform::Log::Write("Dropped file ignored: " + path);
        Toast::Show(Language::Get("mysong_unsupported"), 3000);
        return false;
    }
    const fs::path folder = Folder();
    fs::create_directories(folder, error);
    fs::path target = source;
    // A file already inside the song folder is used where it lies; anything else is copied in
    // under a name that is free.
    if (!platform::Device::IsInside(folder.string(), path)) {
        target = folder / name;
        // With a different "song.mp3" in the folder, the copy becomes "song (2).mp3", then "song
        // (3).mp3" and so on. If a file with the same content is met on the way, the loop stops
        // there and the existing file is used without a copy.
        for (int n = 2; fs::exists(target, error); ++n) {
            if (sameContent(target, source))
                break;
            target = folder /
                     (source.stem().string() + " (" + std::to_string(n) + ")" + source.extension().string());
        }
        if (!fs::exists(target, error)) {
            fs::copy_file(source, target, error);
            if (error) {
                platform::Log::Write("Error: " + path + " could not be copied to " + target.string() + ": " +
                                     error.message());
                std::error_code ignored;
                // A copy broken off halfway must not stay, or the next scan would list it as a
                // song.
                fs::remove(target, ignored);
                Toast::Show(Language::Get("mysong_error_unreadable"), 3000);
                return false;
            }
        }
    }
    // Set before the scan and taken from the target, so it is the name the entry has in the list
    // even when the copy was renamed or an identical file was already there.
    dropped = fs::path(target).filename().string();
    Scan();
    return true;
}

void MySongs::Update()
{
    State& s = S();
    if (!s.worker)
        return;
    for (ChartWorker::Message& message : s.worker->Drain()) {
        // The file may have left the folder while its job ran; its message is then dropped, and a
        // chart that came with it is not stored.
        Entry* entry = find(message.file);
        if (!entry)
            continue;
        using Kind = ChartWorker::Message::Kind;
        switch (message.kind) {
        case Kind::Started:
            entry->state = Entry::State::Charting;
            entry->hash = message.hash;
            entry->progress = 0;
            break;
        case Kind::Progress:
            entry->progress = std::clamp(message.progress, 0.0f, 1.0f);
            // Leaves the switch and goes to the next message, so progress alone does not raise the
            // version.
            continue;
        case Kind::Cached:
            // The worker sends no onset fit with a cached chart, so the entry keeps the value it
            // has.
            entry->hash = message.hash;
            entry->state = Entry::State::Charted;
            remember(*entry);
            break;
        case Kind::Charted:
            entry->hash = message.hash;
            entry->onsetFit = message.onsetFit;
            // A poor fit is only logged, as a rounded percentage: 0.427 reads 43 %. The chart is
            // stored all the same, and Record() marks the song.
            if (entry->onsetFit < Charting::MinimumOnsetFit)
                platform::Log::Write("Warning: " + entry->file + " was charted, but only " +
                                     std::to_string(static_cast<int>(std::lround(entry->onsetFit * 100))) +
                                     " % of its landings sit on an attack of the song");
            // The chart is written before the index records it, so a song is not remembered as
            // charted when its chart could not be stored.
            if (writeChart(message.hash, message.midi)) {
                entry->state = Entry::State::Charted;
                remember(*entry);
            } else {
                // The data folder's fault (full, read-only), not the song's: not kept in the index,
                // so the next start charts the file again.
                platform::Log::Write("Error: the chart of " + entry->file +
                                     " could not be written to the song cache");
                entry->state = Entry::State::Failed;
                entry->errorKey = "mysong_error_save";
            }
            break;
        case Kind::Failed:
            if (message.errorKey.empty()) // cancelled: the file is charted again next time
                continue;
            entry->hash = message.hash;
            entry->state = Entry::State::Failed;
            entry->errorKey = message.errorKey;
            platform::Log::Write("Error: " + entry->file + " could not be charted: " + message.detail);
            // Without a digest, as for a file that was unreadable or too large to digest, nothing
            // is recorded: settle() would refuse such a record, and the next start tries the file
            // again.
            if (!entry->hash.empty())
                remember(*entry);
            break;
        }
        ++version;
    }
}

void MySongs::Shutdown()
{
    State& s = S();
    // Destroying the worker cancels the running chart, discards waiting jobs and joins the thread.
    // Messages not yet drained are lost with it.
    s.worker.reset();
    // Nothing is queued any more: the next scan settles every file afresh.
    s.entries.clear();
    s.indexLoaded = false;
    ++version;
}

// Files with the same content appear once, under the first name in folder order: of "a.mp3" and
// "b.mp3" with one digest, only "a.mp3" is listed. Files with no digest yet are all listed. The
// result is a copy, so a later scan does not disturb it.
std::vector<MySongs::Entry> MySongs::Entries()
{
    std::vector<Entry> listed;
    std::set<std::string> seen;
    for (const Entry& entry : S().entries) {
        if (!entry.hash.empty() && !seen.insert(entry.hash).second)
            continue;
        listed.push_back(entry);
    }
    return listed;
}

// Gives an empty node unless the song is charted, which is how Catalogue() leaves out waiting and
// failed files.
JSONNode MySongs::Record(const Entry& entry)
{
    if (entry.state != Entry::State::Charted || entry.hash.empty())
        return {};
    JSONNode record = JSONNode::NewObject();
    record.Set("IdMusic", JSONNode(entry.IdMusic()));
    record.Set("Name", JSONNode(fs::path(entry.file).stem().string()));
    // A chart whose landings miss the song's attacks still plays, but the row says so.
    record.Set("Songer", JSONNode(Language::Get(entry.onsetFit < Charting::MinimumOnsetFit ? "mysong_unsure"
                                                                                           : "my_songs")));
    // The chart's cached name comes from "DataFileName" by the song cache's own rule.
    record.Set("DataFileName", JSONNode(entry.hash + ".mid"));
    // The player's own audio file, not a copy, is named here to be played with the chart.
    record.Set("BackgroundPath", JSONNode(entry.path));
    return record;
}

// Always has a "data" array, which is empty when no song is charted.
JSONNode MySongs::Catalogue()
{
    JSONNode catalogue = JSONNode::NewObject();
    JSONNode songs = JSONNode::NewArray();
    for (const Entry& entry : Entries())
        if (JSONNode record = Record(entry); !record.IsNone())
            songs.Add(record);
    catalogue.Set("data", songs);
    return catalogue;
}

JSONNode MySongs::getDataSong(const std::string& IdMusic)
{
    for (const Entry& entry : Entries())
        if (entry.state == Entry::State::Charted && entry.IdMusic() == IdMusic)
            return Record(entry);
    return {};
}

void MySongs::SetCharter(ChartWorker::Charter charter)
{
    State& s = S();
    // The old worker is stopped and joined before the charter changes; the next job starts a
    // worker with the new one.
    s.worker.reset();
    s.charter = std::move(charter);
}

void MySongs::SetReadDeadline(std::chrono::milliseconds readDeadline)
{
    State& s = S();
    s.worker.reset();
    // The new deadline applies to the next worker and also to sameContent(), which reads it on
    // each call.
    s.readDeadline = readDeadline;
}

bool MySongs::Idle()
{
    State& s = S();
    // No worker counts as idle. With one, messages still to be drained keep this false even after
    // the last job has ended.
    return !s.worker || s.worker->Idle();
}

size_t MySongs::Undrained()
{
    State& s = S();
    return s.worker ? s.worker->Undrained() : 0;
}
