// ChartWorker: the game's one worker thread. It charts the player's own audio files one at a time,
// away from the frame loop: it reads and digests a file, skips the charting when the song cache
// already holds a chart for that content, and otherwise runs the charter. It touches no game state:
// everything it learns goes into a small locked queue that the main thread drains each frame.
// Every read of a song waits at most the read deadline, so a file on a mount that stops answering
// fails alone and the worker goes on with the other songs.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class ChartWorker {
public:
    // What charting one file gave: the chart MIDI's bytes, or the language key of the reason it
    // failed (with a detail for the log). Cancelled when the cancel flag stopped it.
    struct ChartResult {
        std::vector<uint8_t> midi;
        double onsetFit = 1; // the share of the chart's landings on an attack of the song
        std::string errorKey;
        std::string detail;
        bool cancelled = false;
    };
    // Charts the audio file at path; reports progress from 0 to 1 and gives up once cancel is set.
    // Runs on the worker thread, so it may use nothing but its arguments.
    using Charter =
        std::function<ChartResult(const std::string& path, const std::function<void(float)>& progress,
                                  const std::atomic<bool>& cancel)>;

    // The game's charter: the charting library (ChartWithLibrary.cpp), reading the song with the
    // same deadline on each read as the worker's digest.
    static Charter LibraryCharter(std::chrono::milliseconds readDeadline);

    struct Job {
        std::string file;     // the name the player's file has in the folder
        std::string path;     // its full path
        std::string cacheDir; // the song cache folder
    };

    struct Message {
        enum class Kind { Started, Progress, Charted, Cached, Failed };
        Kind kind = Kind::Progress;
        std::string file;
        std::string hash; // MD5 of the file's content (known from Started on)
        float progress = 0;
        std::vector<uint8_t> midi; // Charted only
        double onsetFit = 1;       // Charted only: how surely the chart follows the music (0..1)
        std::string errorKey;      // Failed only
        std::string detail;
    };

    // The cached chart's file name for a content digest: the MD5 name of "<hash>.mid", the rule the
    // song cache applies to a downloaded chart's name.
    static std::string ChartFileName(const std::string& hash);
    // Files beyond this size are refused before they are read whole.
    static constexpr uintmax_t kMaxFileBytes = 400u * 1024u * 1024u;
    // A read of a song file that takes longer is given up, and the song with it. A local disk
    // answers in milliseconds; a slow network share still well within this.
    static constexpr std::chrono::milliseconds kReadDeadline{10000};

    explicit ChartWorker(Charter charter, std::chrono::milliseconds readDeadline = kReadDeadline);
    // Stops the chart in progress and waits for the thread.
    ~ChartWorker();
    ChartWorker(const ChartWorker&) = delete;
    ChartWorker& operator=(const ChartWorker&) = delete;

    void Queue(Job job);
    // Everything the worker reported since the last call, in order. Main thread.
    std::vector<Message> Drain();
    // No job waiting or running and nothing left to drain.
    bool Idle();
    // Messages waiting for the main thread.
    size_t Undrained();

private:
    void run();
    void post(Message message);
    Message work(const Job& job);
    static Message failedJob(const Job& job, const std::string& detail);

    Charter charter;
    const std::chrono::milliseconds readDeadline;
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<Job> jobs;
    std::vector<Message> outbox;
    bool busy = false;
    std::atomic<bool> cancel{false};
    bool stopping = false;
    std::thread thread;
    std::map<std::string, ChartResult> madeCharts; // by content digest; the worker's own
};
