// A player's rank among 10,000,000 scores of one song, read from the rank counts: the time of one
// count at p50 and p99, after checking it against a full sort of the same scores on a sample.
// SQLite file by default; TAMBREL_RANK_DATABASE=postgresql://… runs it on a PostgreSQL database.
#include "tools/services/Database.h"
#include "tools/services/RankCounts.h"
#include "tools/services/Schema.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <unistd.h>

namespace {

// Builds a database of bucket counts for ten million generated scores, proves the counts on
// sampled scores, then times single rank queries against them. Board does the costly setup once in
// its constructor: it keeps every score in a sorted vector as the reference, but writes only the
// bucket totals to the database. Any mismatch is left as text in its error field, and the
// benchmark refuses to report times while that is not empty. Setup and checking both happen before
// the timed loop.
constexpr std::int64_t kScores = 10'000'000;
constexpr std::int64_t kTopScore = 2'000'000;
constexpr int kSample = 2000;

// Owns the database and its temporary file. The process id in the file name keeps simultaneous
// runs apart.
struct Board {
    std::filesystem::path path;
    std::unique_ptr<services::Database> db;
    std::vector<std::int64_t> sorted;
    std::string error;

    Board()
    {
        const char* address = std::getenv("TAMBREL_RANK_DATABASE");
        path = std::filesystem::temp_directory_path() /
               ("tambrel-bench-rank-" + std::to_string(getpid()) + ".sqlite");
        db = services::Database::open(address ? std::string(address) : path.string(), 2);
        services::createSchema(*db);
        std::mt19937_64 random(10);
        // Most scores bunch in the middle of the range, as players' do, with a long tail.
        std::normal_distribution<double> points(kTopScore * 0.4, kTopScore * 0.15);
        sorted.reserve(kScores);
        std::map<std::pair<int, std::int64_t>, std::int64_t> counts;
        for (std::int64_t i = 0; i < kScores; ++i) {
            // The mean is 800,000 and the deviation 300,000, so some draws fall below zero;
            // clamping piles those up at 0 and caps the rest at kTopScore. Ties are certain, as
            // ten million scores share 2,000,001 possible values.
            const auto score =
                std::clamp<std::int64_t>(static_cast<std::int64_t>(points(random)), 0, kTopScore);
            sorted.push_back(score);
            // One score adds one to each bucket that bucketsOf names for it, so the map ends with
            // a total per level and bucket number.
            for (const services::RankCounts::Bucket& bucket : services::RankCounts::bucketsOf(score))
                ++counts[{bucket.level, bucket.number}];
        }
        std::sort(sorted.begin(), sorted.end());
        // The counts of ten million players' moves, written in bulk.
        db->write([&] {
            std::vector<std::pair<std::pair<int, std::int64_t>, std::int64_t>> rows(counts.begin(),
                                                                                    counts.end());
            constexpr size_t kBatch = 500;
            for (size_t at = 0; at < rows.size(); at += kBatch) {
                // The last batch may be short, which is why the statement text is rebuilt each
                // time: 1,200 rows go out as 500, 500 and 200.
                const size_t n = std::min(kBatch, rows.size() - at);
                std::string sql = "INSERT INTO score_counts (kind, id_music, level, bucket, n) VALUES ";
                for (size_t i = 0; i < n; ++i)
                    sql += i ? ", ('song', '1', ?, ?, ?)" : "('song', '1', ?, ?, ?)";
                services::Statement insert = db->prepare(sql);
                // Parameters are numbered from 1 and run on across rows: the first row takes 1 to
                // 3, the second 4 to 6, up to 1,500 in a full batch.
                int index = 1;
                for (size_t i = at; i < at + n; ++i)
                    insert.bind(index++, static_cast<std::int64_t>(rows[i].first.first))
                        .bind(index++, rows[i].first.second)
                        .bind(index++, rows[i].second);
                insert.run();
            }
        });
        services::RankCounts ranks(*db);
        // Both bounds are inclusive and reach one past the valid scores, so the check can cover
        // -1, which all ten million scores beat, and kTopScore + 1, which none does.
        std::uniform_int_distribution<std::int64_t> probe(-1, kTopScore + 1);
        db->read([&] {
            for (int i = 0; i < kSample && error.empty(); ++i) {
                // upper_bound skips scores equal to the probe, so only strictly higher ones count:
                // in 3, 5, 5, 8 a probe of 5 gives 1.
                const std::int64_t score = probe(random);
                const std::int64_t expected =
                    sorted.end() - std::upper_bound(sorted.begin(), sorted.end(), score);
                const std::int64_t counted = ranks.countAbove(services::SongKind::Song, "1", score);
                if (counted != expected)
                    error = "score " + std::to_string(score) + ": counted " + std::to_string(counted) +
                            ", sorted " + std::to_string(expected);
            }
        });
    }
    ~Board()
    {
        // The database is closed before its files are deleted. The two suffixes are SQLite's
        // write-ahead log and shared-memory files; removing a file that does not exist is not an
        // error.
        db.reset();
        for (const char* suffix : {"", "-wal", "-shm"})
            std::filesystem::remove(path.string() + suffix);
    }
};

void BM_RankAmongTenMillion(benchmark::State& state)
{
    // Static, so the ten million scores are generated once per process even if the library calls
    // this function again.
    static Board board;
    if (!board.error.empty()) {
        state.SkipWithError(("the count differs from the sort: " + board.error).c_str());
        return;
    }
    services::RankCounts ranks(*board.db);
    std::mt19937_64 random(11);
    std::uniform_int_distribution<std::int64_t> probe(0, kTopScore);
    std::vector<double> micros;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        // A rank is one read transaction, as a score send's answer reads it.
        benchmark::DoNotOptimize(
            board.db->read([&] { return ranks.countAbove(services::SongKind::Song, "1", probe(random)); }));
        micros.push_back(
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(micros.begin(), micros.end());
    state.counters["p50_us"] = micros[micros.size() / 2];
    // Integer arithmetic keeps the index below the size: 5,000 samples give index 4950, with 49
    // samples after it.
    state.counters["p99_us"] = micros[micros.size() * 99 / 100];
    state.counters["checked_against_sort"] = kSample;
}
// The iteration count is fixed so that p99 rests on a known number of samples.
BENCHMARK(BM_RankAmongTenMillion)->Unit(benchmark::kMicrosecond)->Iterations(5000);

} // namespace
