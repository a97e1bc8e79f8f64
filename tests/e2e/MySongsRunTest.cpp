// A song of the player's own, end to end: a short generated song put into the data folder's
// my-songs folder is charted by the game in the background, shows on the song tab, is tapped and
// played with the built-in player to the result screen, and its score is kept under its own id.
#include "AppRun.h"

#include "Library/Md5.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <string>

using e2e::runApp;
using platform::JSONNode;

namespace {

const std::string kRow = "Canvas/Tabs/TabContent/songs/SongsTableView/Viewport/Content/Row 2";

// Ten seconds at 120 beats a minute: a kick and a bass note on every beat, a hat between them.
std::string generatedSong()
{
    const int rate = 22050, seconds = 10;
    const double beat = 0.5, pi = 3.14159265358979;
    std::vector<double> out(rate * seconds, 0.0);
    uint32_t noise = 1;
    const double bass[] = {110.0, 130.8, 146.8, 164.8};
    for (int b = 0; b * beat < seconds; ++b) {
        const int start = static_cast<int>(b * beat * rate);
        for (int i = 0; i < rate * 0.4 && start + i < static_cast<int>(out.size()); ++i) {
            const double t = double(i) / rate;
            if (t < 0.25)
                out[start + i] +=
                    0.8 * std::sin(2 * pi * (50 + 100 * std::exp(-t * 30)) * t) * std::exp(-t * 12);
            out[start + i] += 0.25 * std::sin(2 * pi * bass[b % 4] * t) * std::exp(-t * 4);
        }
        const int hat = static_cast<int>((b + 0.5) * beat * rate);
        for (int i = 0; i < rate * 0.05 && hat + i < static_cast<int>(out.size()); ++i) {
            noise = noise * 1664525u + 1013904223u;
            out[hat + i] += 0.2 * ((noise >> 8) / double(1 << 24) * 2 - 1) * std::exp(-double(i) / rate * 60);
        }
    }
    std::string wav;
    auto le = [&](uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            wav += static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    const uint32_t size = static_cast<uint32_t>(out.size() * 2);
    wav += "RIFF";
    le(36 + size, 4);
    wav += "WAVEfmt ";
    le(16, 4), le(1, 2), le(1, 2), le(rate, 4), le(rate * 2, 4), le(2, 2), le(16, 2);
    wav += "data";
    le(size, 4);
    for (double x : out)
        le(static_cast<uint16_t>(static_cast<int16_t>(std::clamp(x, -1.0, 1.0) * 30000)), 2);
    return wav;
}

} // namespace

TEST(MySongsRun, ASongFromThePlayersFolderIsChartedAndPlayedToTheResultScreen)
{
    const std::string song = generatedSong();
    const std::string id = "my-" + Library::Md5::Hash(song);
    // The row waits while its song is charted; then one tap plays it (the first song row is in focus).
    const std::string script = R"([{"t": 3, "waitWhile": ")" + kRow +
                               R"(/RowSong/IconSong/Charting"}, {"t": 3.5, "tap": ")" + kRow + R"("}])";
    JSONNode save;
    const auto run = runApp(
        "my-song", "--autoplay --quit-after 60", script, true,
        [&](const std::filesystem::path& data) { save = e2e::showSave(data); },
        [&](const std::filesystem::path& data) {
            std::filesystem::create_directories(data / "my-songs");
            std::ofstream(data / "my-songs" / "Generated Groove.wav", std::ios::binary) << song;
        });
    ASSERT_EQ(run.exitCode, 0) << run.log;
    ASSERT_TRUE(run.report.IsObject()) << run.log;
    EXPECT_TRUE(run.report.Get("completed").AsBool()) << run.log;
    EXPECT_EQ(run.report.Get("scene").Value(), "GamePlay") << run.log;
    EXPECT_EQ(run.report.Get("screen").Value(), "result") << run.log;
    EXPECT_GT(run.report.Get("landings").AsInt(), 4) << run.report.ToString();
    // The server has no board for a song only this player has: the ranking asks it nothing.
    EXPECT_EQ(run.report.Get("rank").Value(), "#1");
    EXPECT_EQ(run.log.find("IdMusic=my-"), std::string::npos) << run.log;

    const JSONNode progress = save.Get("my songs progress").Get("content");
    ASSERT_EQ(progress.Count(), 1) << save.ToString();
    EXPECT_EQ(progress.At(0).Get("IdMusic").Value(), id);
    EXPECT_EQ(progress.At(0).Get("score").AsInt(), run.report.Get("score").AsInt());
    EXPECT_EQ(progress.At(0).Get("star").AsInt(), run.report.Get("stars").AsInt());
    EXPECT_EQ(save.Get("app data").Get("content").Get("IdMusicPlayLast").Value(), id);
    EXPECT_EQ(save.Get("song progress").Get("error").Value(), "missing")
        << "the catalogue's progress is untouched";
}
