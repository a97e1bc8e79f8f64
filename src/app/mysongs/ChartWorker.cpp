// ChartWorker: the worker loop, one job at a time, and the locked hand-over to the main thread.
#include "app/mysongs/ChartWorker.h"

#include "Library/Md5.h"
#include "platform/file/GuardedFile.h"

#include <exception>
#include <filesystem>
#include <string_view>

#ifdef __linux__
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

std::string ChartWorker::ChartFileName(const std::string& hash)
{
    return Library::Md5::Hash(hash + ".mid");
}

ChartWorker::ChartWorker(Charter charter, std::chrono::milliseconds readDeadline)
    : charter(std::move(charter)), readDeadline(readDeadline)
{
    thread = std::thread([this] { run(); });
}

ChartWorker::~ChartWorker()
{
    {
        std::lock_guard lock(mutex);
        stopping = true;
        jobs.clear();
    }
    cancel = true;
    wake.notify_all();
    if (thread.joinable())
        thread.join();
}

void ChartWorker::Queue(Job job)
{
    {
        std::lock_guard lock(mutex);
        jobs.push_back(std::move(job));
    }
    wake.notify_all();
}

std::vector<ChartWorker::Message> ChartWorker::Drain()
{
    std::lock_guard lock(mutex);
    std::vector<Message> messages;
    messages.swap(outbox);
    return messages;
}

bool ChartWorker::Idle()
{
    std::lock_guard lock(mutex);
    return jobs.empty() && !busy && outbox.empty();
}

size_t ChartWorker::Undrained()
{
    std::lock_guard lock(mutex);
    return outbox.size();
}

void ChartWorker::post(Message message)
{
    std::lock_guard lock(mutex);
    // A burst of progress reports between two frames only needs its latest value.
    if (message.kind == Message::Kind::Progress && !outbox.empty() &&
        outbox.back().kind == Message::Kind::Progress && outbox.back().file == message.file) {
        outbox.back().progress = message.progress;
        return;
    }
    outbox.push_back(std::move(message));
}

void ChartWorker::run()
{
#ifdef __linux__
    // Charting gives way to the frame loop, so the game keeps its frame rate on a machine of few cores.
    setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), 10);
#endif
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex);
            wake.wait(lock, [this] { return stopping || !jobs.empty(); });
            if (stopping)
                return;
            job = std::move(jobs.front());
            jobs.pop_front();
            busy = true;
        }
        Message done;
        try {
            done = work(job);
        } catch (const std::exception& e) {
            // Nothing may leave the thread: a failure of the digest or the charter is the file's failure.
            done = failedJob(job, e.what());
        } catch (...) {
            // A charter may throw what is no std::exception; it must not end the game.
            done = failedJob(job, "the charter failed");
        }
        std::lock_guard lock(mutex);
        busy = false;
        if (!stopping)
            outbox.push_back(std::move(done));
    }
}

ChartWorker::Message ChartWorker::failedJob(const Job& job, const std::string& detail)
{
    Message failed;
    failed.kind = Message::Kind::Failed;
    failed.file = job.file;
    failed.errorKey = "mysong_error";
    failed.detail = detail;
    return failed;
}

ChartWorker::Message ChartWorker::work(const Job& job)
{
    Message result;
    result.file = job.file;
    result.kind = Message::Kind::Failed;
    // The file is opened without blocking and looked at before a byte is read: a pipe or a device
    // put under a song's name after the scan is refused, and the size is known before the digest.
    // Each call waits at most the read deadline, so a file that stops answering fails alone.
    std::string why;
    std::unique_ptr<platform::GuardedFile> song =
        platform::GuardedFile::Open(job.path, readDeadline, why, platform::FileCalls::System(), &cancel);
    if (!song) {
        result.errorKey = "mysong_error_unreadable";
        result.detail = why;
        return result;
    }
    if (song->size() > kMaxFileBytes) {
        result.errorKey = "mysong_error_too_long";
        result.detail = std::to_string(song->size()) + " bytes";
        return result;
    }
    result.hash =
        Library::Md5::HashReads([&song](uint8_t* into, size_t most) { return song->Read(into, most); });
    if (result.hash.empty()) {
        result.errorKey = "mysong_error_unreadable";
        result.detail = song->error().empty() ? "cannot read " + job.path : song->error();
        return result;
    }
    song.reset();

    std::error_code error;
    const fs::path cached = fs::path(job.cacheDir) / ChartFileName(result.hash);
    if (fs::is_regular_file(cached, error) && fs::file_size(cached, error) > 0 && !error) {
        result.kind = Message::Kind::Cached;
        return result;
    }

    // The same content under a second name in one scan: the first chart may not be in the cache yet
    // (the main thread stores it), so the copy takes the chart made for it instead of a second one.
    if (auto made = madeCharts.find(result.hash); made != madeCharts.end()) {
        result.kind = Message::Kind::Charted;
        result.midi = made->second.midi;
        result.onsetFit = made->second.onsetFit;
        return result;
    }

    Message started;
    started.kind = Message::Kind::Started;
    started.file = job.file;
    started.hash = result.hash;
    post(std::move(started));

    const std::string file = job.file;
    ChartResult chart = charter(
        job.path,
        [this, file](float progress) {
            Message report;
            report.kind = Message::Kind::Progress;
            report.file = file;
            report.progress = progress;
            post(std::move(report));
        },
        cancel);
    if (chart.cancelled || cancel) {
        result.errorKey.clear();
        result.detail = "cancelled";
        return result;
    }
    if (!chart.errorKey.empty() || chart.midi.empty()) {
        result.errorKey = chart.errorKey.empty() ? "mysong_error" : chart.errorKey;
        result.detail = chart.detail;
        // A file that could not be read says nothing of its content (the share may answer again):
        // without its digest the failure is not kept for the content, and the next scan tries anew.
        if (result.errorKey == "mysong_error_unreadable")
            result.hash.clear();
        return result;
    }
    result.kind = Message::Kind::Charted;
    result.midi = chart.midi;
    result.onsetFit = chart.onsetFit;
    madeCharts[result.hash] = std::move(chart);
    return result;
}
