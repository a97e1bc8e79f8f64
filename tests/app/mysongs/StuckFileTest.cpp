// A song on a mount that stops answering: a FUSE file system (tambrel-test-blockingfs) whose reads
// really block in the kernel. Each such song fails alone within the read deadline, its reader is
// left behind and comes back once the mount lets go, and every other song charts.
#include "MySongsFixture.h"

#include "platform/file/GuardedFile.h"

#include <csignal>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>

using State = MySongs::Entry::State;
using namespace std::chrono_literals;

namespace {

const std::string kHelper = TAMBREL_BINARY_DIR "/bin/tambrel-test-blockingfs";

// The file system for one test: mounted at a folder of its own, unmounted and its process ended
// when the test ends, whatever the test did.
class BlockingMount {
public:
    explicit BlockingMount(const std::string& song)
    {
        point_ = std::filesystem::temp_directory_path() /
                 ("tambrel-blockingfs-" + std::to_string(getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(point_);
        if (::access(kHelper.c_str(), X_OK) != 0 || ::access("/dev/fuse", R_OK | W_OK) != 0) {
            why_ = "no FUSE here (" + kHelper + " or /dev/fuse missing)";
            return;
        }
        const pid_t parent = getpid();
        pid_ = fork();
        if (pid_ == 0) {
            // A test killed before its end (a time-out) takes its file system with it: SIGTERM
            // answers the held reads and unmounts.
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            if (getppid() != parent)
                _exit(1);
            const int null = ::open("/dev/null", O_WRONLY);
            dup2(null, 1);
            dup2(null, 2);
            execl(kHelper.c_str(), kHelper.c_str(), point_.c_str(), song.c_str(), nullptr);
            _exit(127);
        }
        const auto until = std::chrono::steady_clock::now() + 5s;
        while (!ready() && std::chrono::steady_clock::now() < until) {
            int status = 0;
            if (pid_ > 0 && waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                break;
            }
            std::this_thread::sleep_for(20ms);
        }
        if (!ready())
            why_ = "the FUSE file system could not be mounted here";
    }
    ~BlockingMount()
    {
        if (pid_ > 0) {
            // SIGTERM answers every held read with an I/O error; a helper that does not end is killed.
            kill(pid_, SIGTERM);
            int status = 0;
            const auto until = std::chrono::steady_clock::now() + 5s;
            while (waitpid(pid_, &status, WNOHANG) != pid_) {
                if (std::chrono::steady_clock::now() > until) {
                    kill(pid_, SIGKILL);
                    waitpid(pid_, &status, 0);
                    break;
                }
                std::this_thread::sleep_for(10ms);
            }
        }
        ::umount2(point_.c_str(), MNT_DETACH);
        std::error_code error;
        std::filesystem::remove(point_, error);
    }
    bool ready() const
    {
        std::error_code error;
        return pid_ > 0 && std::filesystem::is_regular_file(point_ / "song.mp3", error);
    }
    const std::string& why() const { return why_; }
    std::filesystem::path operator/(const std::string& name) const { return point_ / name; }

private:
    std::filesystem::path point_;
    pid_t pid_ = -1;
    std::string why_;
};

} // namespace

TEST_F(MySongsFixture, ASongOnAMountThatStopsAnsweringFailsAloneAndTheOtherSongsChart)
{
    const std::string songs = std::string(TAMBREL_SOURCE_DIR) + "/assets/songs/";
    std::optional<BlockingMount> mount(std::in_place, songs + "copper-road.mp3");
    if (!mount->ready())
        GTEST_SKIP() << mount->why();
    const int before = platform::GuardedFile::Abandoned();

    // The player's folder: two songs on the local disk, and three on the share — one that answers,
    // one whose reads never come back, one that answers the digest's reads and then no more.
    MySongs::SetCharter({});
    MySongs::SetReadDeadline(1s);
    std::filesystem::create_directories(folder());
    std::filesystem::copy_file(songs + "morning-lanterns.mp3", folder() / "a-local.mp3");
    std::filesystem::create_symlink(*mount / "stuck.mp3", folder() / "b-stuck.mp3");
    std::filesystem::create_symlink(*mount / "late.mp3", folder() / "c-late.mp3");
    std::filesystem::create_symlink(*mount / "song.mp3", folder() / "d-share.mp3");
    std::filesystem::copy_file(songs + "ember-steps.mp3", folder() / "e-local.mp3");

    const auto start = std::chrono::steady_clock::now();
    MySongs::Scan();
    ASSERT_TRUE(settle());
    EXPECT_LT(std::chrono::steady_clock::now() - start, 40s);
    for (const char* charted : {"a-local.mp3", "d-share.mp3", "e-local.mp3"}) {
        ASSERT_TRUE(entry(charted)) << charted;
        EXPECT_EQ(entry(charted)->state, State::Charted) << charted << ": " << entry(charted)->errorKey;
    }
    for (const char* stuck : {"b-stuck.mp3", "c-late.mp3"}) {
        ASSERT_TRUE(entry(stuck)) << stuck;
        EXPECT_EQ(entry(stuck)->state, State::Failed) << stuck;
        EXPECT_EQ(entry(stuck)->errorKey, "mysong_error_unreadable") << stuck;
    }
    // A read that stopped says nothing of the content: no digest is kept, so the next scan tries again.
    EXPECT_TRUE(entry("c-late.mp3")->hash.empty());
    EXPECT_EQ(platform::GuardedFile::Abandoned(), before + 2);

    // Once the share lets go, the readers left behind end: nothing of the test outlives it.
    mount.reset();
    const auto until = std::chrono::steady_clock::now() + 5s;
    while (platform::GuardedFile::Abandoned() > before && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(10ms);
    EXPECT_EQ(platform::GuardedFile::Abandoned(), before);
    MySongs::SetReadDeadline(ChartWorker::kReadDeadline);
}

TEST_F(MySongsFixture, QuittingWhileASongsReadIsHeldDoesNotWaitForIt)
{
    std::optional<BlockingMount> mount(std::in_place,
                                       std::string(TAMBREL_SOURCE_DIR) + "/assets/songs/copper-road.mp3");
    if (!mount->ready())
        GTEST_SKIP() << mount->why();
    const int before = platform::GuardedFile::Abandoned();
    auto worker =
        std::make_unique<ChartWorker>([](const std::string&, const std::function<void(float)>&,
                                         const std::atomic<bool>&) { return ChartWorker::ChartResult{}; },
                                      std::chrono::minutes(1));
    worker->Queue({"stuck.mp3", (*mount / "stuck.mp3").string(), (root / "cache").string()});
    // The worker is in the digest's first read, which the share holds; quitting waits for none of it.
    std::this_thread::sleep_for(500ms);
    const auto start = std::chrono::steady_clock::now();
    worker.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s) << "the read's minute was waited out";
    EXPECT_EQ(platform::GuardedFile::Abandoned(), before + 1);
    mount.reset();
    const auto gone = std::chrono::steady_clock::now() + 5s;
    while (platform::GuardedFile::Abandoned() > before && std::chrono::steady_clock::now() < gone)
        std::this_thread::sleep_for(10ms);
    EXPECT_EQ(platform::GuardedFile::Abandoned(), before);
}
