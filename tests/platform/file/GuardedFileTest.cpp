// GuardedFile: a file read whole through its thread, and a disk that stops answering (calls that
// block until the test lets them go): the caller waits the deadline and no more, the stuck thread
// ends once its call returns, and no more than the bound of threads is ever left behind.
#include "platform/file/GuardedFile.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using platform::FileCalls;
using platform::GuardedFile;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

namespace {

// A gate the blocked calls wait at until the test opens it.
struct Gate {
    // Guards open, together with the condition variable below.
    std::mutex mutex;
    std::condition_variable opened;
    bool open = false;
    // Counts the threads inside wait(). It is atomic because tests read it without taking the
    // mutex.
    std::atomic<int> waiting{0};

    // A thread is counted before it takes the lock. The predicate lets a late arrival straight
    // through once the gate is open and sends a spurious wake-up back to sleep.
    void wait()
    {
        ++waiting;
        std::unique_lock lock(mutex);
        opened.wait(lock, [this] { return open; });
        --waiting;
    }
    void release()
    {
        {
            // The flag changes under the lock, so a waiter cannot miss the notification between
            // testing the flag and falling asleep. Once open, the gate stays open.
            std::lock_guard lock(mutex);
            open = true;
        }
        opened.notify_all();
    }
};

// The system's calls, with the reads (or the opening) held at the gate.
FileCalls heldAt(const std::shared_ptr<Gate>& gate, bool holdOpen, std::atomic<int>* opens = nullptr)
{
    FileCalls calls = FileCalls::System();
    // A second, untouched copy for the lambda to call, so that it reaches the real open and not
    // its own replacement. The gate is held by shared pointer because a stuck thread can outlive
    // the test's own handle.
    FileCalls system = FileCalls::System();
    calls.open = [gate, holdOpen, opens, system](const std::string& path, uint64_t& size) {
        // Counted before the gate, so an opening that is still held counts as tried.
        if (opens)
            ++*opens;
        if (holdOpen)
            gate->wait();
        return system.open(path, size);
    };
    if (!holdOpen)
        calls.read = [gate](int, void*, size_t, uint64_t) -> long long {
            gate->wait();
            // Failures are returned as a negative errno value. This one comes back only after the
            // gate opens, when the caller has long given up.
            return -EIO;
        };
    return calls;
}

// Released threads end in their own time, so the count is polled every 5 ms for up to 5 seconds.
// The last comparison is exact: a count below the expected one fails too.
bool abandonedFallTo(int count)
{
    const auto until = Clock::now() + 5s;
    while (GuardedFile::Abandoned() > count && Clock::now() < until)
        std::this_thread::sleep_for(5ms);
    return GuardedFile::Abandoned() == count;
}

class GuardedFileTest : public ::testing::Test {
protected:
    std::filesystem::path dir;
    void SetUp() override
    {
        // The process id and the test's name together keep tests apart, whether they share a
        // process or run side by side.
        dir = std::filesystem::temp_directory_path() /
              ("tambrel-guarded-" + std::to_string(getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    std::string put(const std::string& name, const std::string& bytes)
    {
        // The unnamed stream is closed at the end of the statement, so the bytes are on disk
        // before the path is handed out.
        std::ofstream(dir / name, std::ios::binary) << bytes;
        return (dir / name).string();
    }
};

} // namespace

TEST_F(GuardedFileTest, ReadsAFileWholeAndRefusesWhatIsNoFile)
{
    // 3,145,745 bytes, no multiple of the 700,000-byte block used below, so the last read has to
    // come back short. The byte pattern repeats every 256 bytes, which doesn't divide the block
    // either, so a lost or repeated block would show.
    std::string bytes;
    for (int i = 0; i < 3 * 1024 * 1024 + 17; ++i)
        bytes += static_cast<char>(i * 31);
    const std::string path = put("song.mp3", bytes);
    std::string error;
    std::unique_ptr<GuardedFile> file = GuardedFile::Open(path, 1000ms, error);
    ASSERT_TRUE(file) << error;
    EXPECT_EQ(file->size(), bytes.size());
    std::string read;
    std::vector<char> block(700 * 1000);
    long long got;
    while ((got = file->Read(block.data(), block.size())) > 0)
        read.append(block.data(), static_cast<size_t>(got));
    // The loop stops at the end of the file and on an error alike. Zero means the end, a negative
    // value a failure.
    EXPECT_EQ(got, 0);
    EXPECT_EQ(read, bytes);
    char tail[8];
    // Asking for 8 bytes when 3 are left returns 3, not an error.
    EXPECT_EQ(file->ReadAt(bytes.size() - 3, tail, sizeof tail), 3);
    EXPECT_EQ(std::string(tail, 3), bytes.substr(bytes.size() - 3));

    ASSERT_EQ(::mkfifo((dir / "pipe.mp3").c_str(), 0600), 0);
    struct Case {
        std::string path;
        std::string says;
    };
    for (const Case& c : std::vector<Case>{{(dir / "pipe.mp3").string(), "no file of its own"},
                                           {dir.string(), "no file of its own"},
                                           {"/dev/zero", "no file of its own"},
                                           {(dir / "missing.mp3").string(), "No such file"}}) {
        const auto start = Clock::now();
        error.clear();
        EXPECT_FALSE(GuardedFile::Open(c.path, 1000ms, error)) << c.path;
        EXPECT_NE(error.find(c.says), std::string::npos) << c.path << ": " << error;
        // Half the deadline: the path must be refused for what it is and not because time ran out.
        EXPECT_LT(Clock::now() - start, 500ms) << c.path;
    }
}

TEST_F(GuardedFileTest, AReadThatNeverReturnsCostsTheDeadlineAndItsThreadEndsWhenTheCallDoes)
{
    const std::string path = put("song.mp3", "a song on a share that hangs");
    auto gate = std::make_shared<Gate>();
    std::string error;
    // Only reads are held here, so the opening succeeds and the hang begins with the first Read.
    std::unique_ptr<GuardedFile> file = GuardedFile::Open(path, 1000ms, error, heldAt(gate, false));
    ASSERT_TRUE(file) << error;
    const int before = GuardedFile::Abandoned();
    char byte;
    const auto start = Clock::now();
    EXPECT_EQ(file->Read(&byte, 1), -1);
    const auto waited = Clock::now() - start;
    // 50 ms under the deadline allows for clock granularity, and the upper limit leaves room for a
    // busy machine.
    EXPECT_GE(waited, 950ms);
    EXPECT_LT(waited, 4s);
    EXPECT_TRUE(file->stuck());
    EXPECT_NE(file->error().find("stopped answering (a read waited over 1 s)"), std::string::npos)
        << file->error();
    // Nothing more is asked of a thread that is stuck: a second read fails at once.
    const auto again = Clock::now();
    EXPECT_EQ(file->ReadAt(0, &byte, 1), -1);
    EXPECT_LT(Clock::now() - again, 500ms);
    // Two failed reads, but one thread left behind: the count is of threads, not of calls.
    EXPECT_EQ(GuardedFile::Abandoned(), before + 1);
    // The caller lets go of the file while its thread is still held; it ends once the call returns.
    file.reset();
    // The gate is still shut, so a destructor that joined its thread would never have returned.
    // Destroying the file doesn't lower the count either.
    EXPECT_EQ(GuardedFile::Abandoned(), before + 1);
    gate->release();
    EXPECT_TRUE(abandonedFallTo(before));
}

TEST_F(GuardedFileTest, AnOpeningThatNeverReturnsCostsTheDeadline)
{
    const std::string path = put("song.mp3", "x");
    auto gate = std::make_shared<Gate>();
    std::string error;
    const auto start = Clock::now();
    // The thread is held inside the opening, so there is no file to return and the message comes
    // back through error.
    EXPECT_FALSE(GuardedFile::Open(path, 200ms, error, heldAt(gate, true)));
    EXPECT_LT(Clock::now() - start, 3s);
    EXPECT_NE(error.find("stopped answering"), std::string::npos) << error;
    gate->release();
    EXPECT_TRUE(abandonedFallTo(0));
}

TEST_F(GuardedFileTest, PastTheBoundOfThreadsLeftBehindNoFileIsOpenedUntilOneComesBack)
{
    const std::string path = put("song.mp3", "x");
    auto gate = std::make_shared<Gate>();
    std::vector<std::unique_ptr<GuardedFile>> files;
    // Every file leaves one thread in a held read, after waiting only 50 ms, until the bound is
    // reached.
    for (int i = 0; i < GuardedFile::kMostAbandoned; ++i) {
        std::string error;
        files.push_back(GuardedFile::Open(path, 50ms, error, heldAt(gate, false)));
        ASSERT_TRUE(files.back()) << error;
        char byte;
        EXPECT_EQ(files.back()->Read(&byte, 1), -1);
    }
    files.clear();
    EXPECT_EQ(GuardedFile::Abandoned(), GuardedFile::kMostAbandoned);
    // Shows that the threads really sit in the read call and are not just counted as lost.
    EXPECT_EQ(gate->waiting.load(), GuardedFile::kMostAbandoned);

    // The next file is refused before its opening is even tried.
    std::atomic<int> opens{0};
    std::string error;
    EXPECT_FALSE(GuardedFile::Open(path, 50ms, error, heldAt(gate, false, &opens)));
    EXPECT_EQ(opens.load(), 0);
    EXPECT_NE(error.find("have stopped answering and none came back"), std::string::npos) << error;

    // One release frees all of them, since they share the gate.
    gate->release();
    ASSERT_TRUE(abandonedFallTo(0));
    EXPECT_TRUE(GuardedFile::Open(path, 1000ms, error)) << error;
}

TEST_F(GuardedFileTest, ACallerAskedToStopLeavesAHeldReadAtOnce)
{
    const std::string path = put("song.mp3", "a song on a share that hangs");
    auto gate = std::make_shared<Gate>();
    std::atomic<bool> cancel{false};
    std::string error;
    // With a deadline of 60 seconds, an early return can only come from the flag. It is passed by
    // address, so it is declared before the file and outlives it.
    std::unique_ptr<GuardedFile> file = GuardedFile::Open(path, 60s, error, heldAt(gate, false), &cancel);
    ASSERT_TRUE(file) << error;
    // The pause gives the main thread time to be inside Read before the flag goes up.
    std::thread quit([&cancel] {
        std::this_thread::sleep_for(200ms);
        cancel = true;
    });
    char byte;
    const auto start = Clock::now();
    EXPECT_EQ(file->Read(&byte, 1), -1);
    EXPECT_LT(Clock::now() - start, 5s) << "the read's 60 s deadline was waited out";
    // Nothing between starting this thread and joining it can leave the test early, which matters
    // because destroying an unjoined std::thread ends the process.
    quit.join();
    EXPECT_TRUE(file->stuck());
    EXPECT_NE(file->error().find("cancelled"), std::string::npos) << file->error();
    file.reset();
    gate->release();
    EXPECT_TRUE(abandonedFallTo(0));
}
