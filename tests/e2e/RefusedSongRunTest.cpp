// A run whose song is refused before it can start (no address, a scheme the game does not fetch, a
// path outside the data folder) ends at once with the error in its report instead of spinning in
// the menu; a song-cache file replaced by a link is fetched again and the song plays.
#include "AppRun.h"

#include "Library/Md5.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// --quit-after bounds a run that would otherwise never end, so the old spin fails the test quickly.
const std::string kBound = " --quit-after 900";

void writeText(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

} // namespace

TEST(RefusedSongRun, EndsAtOnceWithTheErrorInItsReport)
{
    struct Case {
        std::string name;
        std::string record;
    };
    const std::vector<Case> cases{
        {"no-address", R"({"IdMusic":"e","Name":"e"})"},
        {"refused-scheme",
         R"({"IdMusic":"e","Name":"e","Data":"gopher://h/a.mid","Background":"gopher://h/a.mp3"})"},
        {"outside-the-data-folder",
         R"({"IdMusic":"e","Name":"e","Data":"songs/a.mid","DataPath":"/etc/passwd","Background":"songs/a.mp3"})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path record = fs::temp_directory_path() /
                                ("tambrel-refused-" + std::to_string(::getpid()) + "-" + c.name + ".json");
        writeText(record, c.record);
        const auto start = std::chrono::steady_clock::now();
        const e2e::AppRun run = e2e::runApp(
            "refused-" + c.name, "--song-record " + record.string() + " --autoplay" + kBound, "", true);
        fs::remove(record);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
        EXPECT_EQ(run.exitCode, 1) << run.log;
        ASSERT_TRUE(run.report.IsObject()) << run.log;
        EXPECT_EQ(run.report.Get("error").Value(), "the song could not be downloaded: unknown_error");
        EXPECT_FALSE(run.report.Get("completed").AsBool());
    }
}

TEST(RefusedSongRun, AReplayOfASongWithoutAnAddressEndsWithAnError)
{
    const fs::path replay =
        fs::temp_directory_path() / ("tambrel-refused-replay-" + std::to_string(::getpid()) + ".json");
    writeText(replay,
              R"({"format":"tambrel-replay","version":1,"seed":1,"songId":"e","chartMd5":"a","audioMd5":"b",)"
              R"("song":{"IdMusic":"e","Name":"e"},"events":[],"result":{}})");
    const e2e::AppRun run = e2e::runApp("refused-replay", "--replay " + replay.string() + kBound, "", true);
    fs::remove(replay);
    EXPECT_NE(run.exitCode, 0) << run.log;
    ASSERT_TRUE(run.report.IsObject()) << run.log;
    EXPECT_FALSE(run.report.Get("error").Value().empty());
}

TEST(RefusedSongRun, ASongCacheFileReplacedByALinkIsFetchedAgainAndPlays)
{
    const fs::path victim = fs::temp_directory_path() / ("tambrel-link-victim-" + std::to_string(::getpid()));
    writeText(victim, "not a song");
    const e2e::AppRun run =
        e2e::runApp("cache-link", "--song 1 --autoplay" + kBound, "", true, {}, [&](const fs::path& data) {
            fs::create_directories(data / "song-cache");
            for (const char* name : {"morning-lanterns.mid", "morning-lanterns.mp3"})
                fs::create_symlink(victim, data / "song-cache" / Library::Md5::Hash(name));
        });
    EXPECT_EQ(e2e::readFile(victim), "not a song");
    fs::remove(victim);
    EXPECT_EQ(run.exitCode, 0) << run.log;
    ASSERT_TRUE(run.report.IsObject()) << run.log;
    EXPECT_TRUE(run.report.Get("completed").AsBool()) << run.log;
}
