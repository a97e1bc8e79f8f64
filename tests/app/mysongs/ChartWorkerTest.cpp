// The worker hand-off: what the worker learns reaches the song list only when the main thread
// drains it, and quitting in the middle of a chart stops the worker and waits for it.
#include "MySongsFixture.h"

#include <mutex>

#include <sys/stat.h>

using State = MySongs::Entry::State;

TEST_F(MySongsFixture, AResultIsAppliedOnlyWhenTheMainThreadDrainsIt)
{
    std::atomic<bool> started{false}, release{false};
    std::atomic<bool> onMainThread{false};
    const std::thread::id main = std::this_thread::get_id();
    MySongs::SetCharter(
        [&](const std::string&, const std::function<void(float)>& progress, const std::atomic<bool>& cancel) {
            onMainThread = std::this_thread::get_id() == main;
            started = true;
            while (!release && !cancel)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            progress(0.25f);
            progress(0.75f);
            ChartWorker::ChartResult result;
            result.midi = demoChart();
            return result;
        });
    putSong("song.wav", "a song");
    MySongs::Scan();

    ASSERT_TRUE(waitFor([&] { return started && MySongs::Undrained() > 0; }, false));
    EXPECT_FALSE(onMainThread);
    EXPECT_EQ(entry("song.wav")->state, State::Waiting);
    step();
    EXPECT_EQ(entry("song.wav")->state, State::Charting);
    EXPECT_EQ(MySongs::Undrained(), 0u);

    release = true;
    // Two progress reports and the chart, with no frame between them: the latest progress and the result.
    ASSERT_TRUE(waitFor([] { return MySongs::Undrained() == 2; }, false));
    EXPECT_EQ(entry("song.wav")->state, State::Charting);
    EXPECT_FALSE(std::filesystem::exists(root / "data" / "song-cache" /
                                         ChartWorker::ChartFileName(entry("song.wav")->hash)));
    const int version = MySongs::Version();
    step();
    EXPECT_EQ(entry("song.wav")->state, State::Charted);
    EXPECT_NE(MySongs::Version(), version);
    EXPECT_TRUE(std::filesystem::exists(root / "data" / "song-cache" /
                                        ChartWorker::ChartFileName(entry("song.wav")->hash)));
}

TEST_F(MySongsFixture, QuittingInTheMiddleOfAChartStopsAndJoinsTheWorker)
{
    std::atomic<bool> started{false}, sawCancel{false};
    MySongs::SetCharter(
        [&](const std::string&, const std::function<void(float)>&, const std::atomic<bool>& cancel) {
            started = true;
            for (int i = 0; i < 60000 && !cancel; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            sawCancel = cancel.load();
            ChartWorker::ChartResult result;
            result.cancelled = sawCancel;
            result.midi = demoChart();
            return result;
        });
    putSong("long.mp3", "a long song");
    putSong("next.mp3", "the song after it");
    MySongs::Scan();
    ASSERT_TRUE(waitFor([&] { return started.load(); }));

    // The end of the app: the scene graph goes, the host with it, and the worker is joined.
    platform::World::Clear();
    EXPECT_TRUE(sawCancel);
    EXPECT_TRUE(MySongs::Entries().empty());
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(root / "data"), {}), 2)
        << "only the player's folder and the song cache";
    EXPECT_TRUE(std::filesystem::is_empty(root / "data" / "song-cache"));

    // Nothing was kept of the cut chart: the next start charts both songs.
    MySongs::SetCharter(
        [this](const std::string&, const std::function<void(float)>&, const std::atomic<bool>&) {
            ++charted;
            ChartWorker::ChartResult result;
            result.midi = demoChart();
            return result;
        });
    MySongs::Scan();
    EXPECT_EQ(entry("long.mp3")->state, State::Waiting);
    ASSERT_TRUE(settle());
    EXPECT_EQ(charted, 2);
}

TEST_F(MySongsFixture, ACharterThatThrowsFailsItsFileAndTheWorkerGoesOn)
{
    MySongs::SetCharter(
        [this](const std::string& path, const std::function<void(float)>&, const std::atomic<bool>&) {
            if (path.find("bad") != std::string::npos)
                throw std::runtime_error("the decoder ran out of memory");
            ++charted;
            ChartWorker::ChartResult result;
            result.midi = demoChart();
            return result;
        });
    putSong("bad.mp3", "a song the charter chokes on");
    putSong("good.mp3", "a song that charts");
    MySongs::Scan();
    ASSERT_TRUE(settle());
    EXPECT_EQ(entry("bad.mp3")->state, State::Failed);
    EXPECT_EQ(entry("bad.mp3")->errorKey, "mysong_error");
    EXPECT_EQ(entry("good.mp3")->state, State::Charted);
    EXPECT_EQ(charted, 1);
}

// A charter that throws what is no std::exception fails its file, not the game; the next song is
// charted all the same.
TEST_F(MySongsFixture, ACharterThrowingAnythingFailsOnlyItsFile)
{
    MySongs::SetCharter(
        [](const std::string& path, const std::function<void(float)>&, const std::atomic<bool>&) {
            if (path.find("bad") != std::string::npos)
                throw 42;
            ChartWorker::ChartResult result;
            result.midi = demoChart();
            return result;
        });
    putSong("bad.wav", "a song the charter chokes on");
    putSong("good.wav", "a song it charts");
    MySongs::Scan();
    ASSERT_TRUE(settle());
    ASSERT_NE(entry("bad.wav"), nullptr);
    EXPECT_EQ(entry("bad.wav")->state, State::Failed);
    EXPECT_EQ(entry("bad.wav")->errorKey, "mysong_error");
    EXPECT_EQ(entry("good.wav")->state, State::Charted);
}

// A pipe put under a song's name after the folder was read is refused by the worker at once; the
// songs after it are charted.
TEST_F(MySongsFixture, APipeSwappedInAfterTheScanHoldsNoOtherSong)
{
    putSong("a.wav", "the first song");
    putSong("b.wav", "the second song");
    MySongs::SetCharter([](const std::string&, const std::function<void(float)>&, const std::atomic<bool>&) {
        ChartWorker::ChartResult result;
        result.midi = demoChart();
        return result;
    });
    MySongs::Scan();
    // The first job may already run; the pipe takes the second song's place before the worker
    // reaches it, or the song was charted before the swap. Either way nothing waits.
    std::filesystem::remove(folder() / "b.wav");
    ASSERT_EQ(::mkfifo((folder() / "b.wav").c_str(), 0600), 0);
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(settle());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
    EXPECT_EQ(entry("a.wav")->state, State::Charted);
    EXPECT_TRUE(entry("b.wav")->state == State::Failed || entry("b.wav")->state == State::Charted);
}
