// The services' leaderboards over 100,000 stored scores: a page of the global top list (one row a
// player, their best song) and a page of one song's ranking with the sender's rank, as the game
// asks for them.
#include "tools/services/Catalogue.h"
#include "tools/services/Database.h"
#include "tools/services/Schema.h"
#include "tools/services/Scores.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <unistd.h>

namespace {

// Both benchmarks read from one seeded board, so their timings cover the queries and not the
// filling. The first call of board() writes the catalogue folder, opens a new SQLite file, creates
// the schema and seeds users and scores inside one write. Each timed pass then asks for one page
// inside db->read. The board is a function-local static, so its files are removed when the process
// exits.
constexpr int kScores = 100000;
// The player count is the integer quotient kScores / kSongs, so kScores should stay a multiple of
// kSongs or fewer scores than it says are stored.
constexpr int kSongs = 5;
constexpr int kPageSize = 20;

// A catalogue of the songs "1" to kSongs, written to a temporary folder.
std::string catalogueDir()
{
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("tambrel-bench-catalogue-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    // The stream closes when the function returns, so the file is complete before the Catalogue
    // member is built from the folder.
    std::ofstream data(dir / "data");
    data << R"({"data": [)";
    for (int song = 1; song <= kSongs; ++song)
        data << (song > 1 ? "," : "") << R"({"IdMusic": ")" << song << R"(", "Name": "Song )" << song
             << R"("})";
    data << "]}";
    return dir.string();
}

struct Board {
    std::filesystem::path path;
    std::unique_ptr<services::Database> db;
    // Members are initialised in declaration order: songsDir has to stand before catalogue, which
    // takes it as an argument.
    std::string songsDir = catalogueDir();
    services::Catalogue catalogue{songsDir, ""};
    std::unique_ptr<services::Scores> scores;

    // 20,000 players with a score on each of five songs; song "1" alone holds 20,000 of them.
    Board()
    {
        path = std::filesystem::temp_directory_path() /
               ("tambrel-bench-toplist-" + std::to_string(getpid()) + ".sqlite");
        // A process id can come round again, so a database left by an earlier run may have this
        // name. A missing file is no error here.
        std::filesystem::remove(path);
        db = services::Database::open(path.string());
        services::createSchema(*db);
        scores = std::make_unique<services::Scores>(*db, catalogue, kPageSize);
        // The fixed seed gives the same points on each run, which keeps timings comparable.
        std::mt19937 random(7);
        std::uniform_int_distribution<int> points(0, 2000000);
        db->write([&] {
            for (int player = 0; player < kScores / kSongs; ++player) {
                services::Statement insert =
                    db->prepare("INSERT INTO users (full_name, device_id) VALUES (?, 'bench') RETURNING id");
                insert.bind(1, "Player " + std::to_string(player)).step();
                // The id comes from the row that step() fetched through RETURNING, so it is read
                // before run() moves the statement on.
                const std::int64_t userId = insert.columnInt(0);
                insert.run();
                for (int song = 1; song <= kSongs; ++song)
                    scores->seedScore(userId, services::SongKind::Song, std::to_string(song), points(random),
                                      3);
            }
        });
    }
    ~Board()
    {
        // Scores was made from *db and goes first; the database is then closed before its files
        // are deleted.
        scores.reset();
        db.reset();
        // The empty suffix names the database itself, the other two SQLite's write-ahead side
        // files.
        for (const char* suffix : {"", "-wal", "-shm"})
            std::filesystem::remove(path.string() + suffix);
        std::filesystem::remove_all(songsDir);
    }
};

Board& board()
{
    static Board shared;
    return shared;
}

void BM_TopLeaderboardPage(benchmark::State& state)
{
    // Fetched ahead of the loop, so the seeding on first use is not timed.
    Board& b = board();
    const std::int64_t start = state.range(0);
    for (auto _ : state)
        benchmark::DoNotOptimize(b.db->read([&] { return b.scores->topLeaderboard(start); }));
}
BENCHMARK(BM_TopLeaderboardPage)->Arg(0)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_SongRankingPageWithRank(benchmark::State& state)
{
    Board& b = board();
    const std::int64_t start = state.range(0);
    for (auto _ : state)
        benchmark::DoNotOptimize(b.db->read([&] {
            return b.scores->songRanking(services::SongKind::Song, "1", start, std::int64_t{1000000},
                                         std::int64_t{42});
        }));
}
BENCHMARK(BM_SongRankingPageWithRank)->Arg(0)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace
