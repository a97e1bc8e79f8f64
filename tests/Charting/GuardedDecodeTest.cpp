// Decoding a song read under a deadline: the same samples as FFmpeg reading the file itself, and a
// read that never returns in the middle of the song ends the decode as unreadable, within the deadline.
#include "Charting/AudioChart.h"
#include "Charting/AudioDecoder.h"
#include "platform/file/GuardedFile.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

using namespace std::chrono_literals;

namespace {

const std::string kSong = TAMBREL_SOURCE_DIR "/assets/songs/morning-lanterns.mp3";

// Decodes through file, or straight from the path when file is null, with the same limits and
// sink, so the two counts can be compared.
size_t decodedSamples(Charting::DecodeResult& result, platform::GuardedFile* file)
{
    size_t samples = 0;
    auto sink = [&](const float*, size_t n) { samples += n; };
    result = file ? Charting::DecodeAudio(*file, {}, sink, {}) : Charting::DecodeAudio(kSong, {}, sink, {});
    return samples;
}

} // namespace

TEST(GuardedDecode, ASongReadThroughItsGuardDecodesAsTheFileDoes)
{
    std::string error;
    std::unique_ptr<platform::GuardedFile> file = platform::GuardedFile::Open(kSong, 2s, error);
    ASSERT_TRUE(file) << error;
    Charting::DecodeResult guarded, direct;
    const size_t viaGuard = decodedSamples(guarded, file.get());
    const size_t viaPath = decodedSamples(direct, nullptr);
    ASSERT_TRUE(guarded.ok) << guarded.error;
    ASSERT_TRUE(direct.ok) << direct.error;
    EXPECT_EQ(viaGuard, viaPath);
    // Equal counts alone would also pass if both decodes stopped early.
    EXPECT_GT(guarded.seconds, 30);
    EXPECT_DOUBLE_EQ(guarded.announcedSeconds, direct.announcedSeconds);
}

TEST(GuardedDecode, AReadThatStopsInTheMiddleOfTheSongEndsTheChartAsUnreadable)
{
    // The disk answers the first 200 KB, then holds every read until the test ends.
    struct Held {
        std::mutex mutex;
        std::condition_variable released;
        bool open = false;
    };
    // Shared ownership, because a blocked read may outlive both the file object and this test's
    // scope; the copy in the callback keeps the mutex and condition alive for it.
    auto held = std::make_shared<Held>();
    platform::FileCalls calls = platform::FileCalls::System();
    const auto system = platform::FileCalls::System();
    calls.read = [held, system](int fd, void* into, size_t most, uint64_t offset) -> long long {
        // A read that crosses the mark is cut short: at offset 196608 a request for 32768 bytes
        // gets at most 3392. The next one starts at 200000 and blocks.
        if (offset < 200 * 1000)
            return system.read(fd, into, std::min<uint64_t>(most, 200 * 1000 - offset), offset);
        std::unique_lock lock(held->mutex);
        held->released.wait(lock, [&] { return held->open; });
        return -EIO;
    };
    std::string error;
    std::unique_ptr<platform::GuardedFile> file = platform::GuardedFile::Open(kSong, 500ms, error, calls);
    ASSERT_TRUE(file) << error;
    const auto start = std::chrono::steady_clock::now();
    const Charting::AudioChartResult chart = Charting::ChartAudioFile(*file);
    // Ten times the 500 ms deadline, so a slow machine passes but an endless wait does not.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
    EXPECT_FALSE(chart.ok);
    EXPECT_EQ(chart.errorKind, Charting::AudioChartError::Unreadable);
    EXPECT_NE(chart.error.find("stopped answering"), std::string::npos) << chart.error;
    EXPECT_TRUE(file->stuck());
    // The read is still blocked and is released only below, so a destructor that waited for it
    // would never return.
    file.reset();
    {
        // The flag is set under the lock, so a reader cannot check it, miss the notification and
        // then sleep on.
        std::lock_guard lock(held->mutex);
        held->open = true;
    }
    held->released.notify_all();
    // The released read ends on its own thread a little later, so the count is polled, for 5 s at
    // most.
    const auto until = std::chrono::steady_clock::now() + 5s;
    while (platform::GuardedFile::Abandoned() > 0 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(5ms);
    EXPECT_EQ(platform::GuardedFile::Abandoned(), 0);
}
