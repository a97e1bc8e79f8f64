// RankCounts: the count of scores above any value, exact against a sort of the same scores, as
// scores arrive, rise and leave; on the backend the tests run on.
#include "tools/services/RankCounts.h"
#include "tools/services/Database.h"
#include "tools/services/Schema.h"
#include "tools/services/ServicesHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

using namespace services;
using namespace services::test;

namespace {

// Opens an empty database on the backend under test. The PostgreSQL schema carries the process id,
// so test processes running at once on one server do not share it. postgresSchema creates it
// without IF NOT EXISTS, so a second call in one process would fail.
std::unique_ptr<Database> openTestDatabase()
{
    if (!usesPostgres())
        return Database::open(":memory:");
    return Database::open(postgresSchema("ranks" + std::to_string(getpid())), 2);
}

// Needs ascending input. upper_bound passes over scores equal to the probe, so ties are not
// counted: in {5, 7, 7, 9} a probe of 7 gives 1 and a probe of 9 gives 0.
std::int64_t sortedCountAbove(const std::vector<std::int64_t>& sorted, std::int64_t score)
{
    return sorted.end() - std::upper_bound(sorted.begin(), sorted.end(), score);
}

} // namespace

TEST(ServicesRankCounts, CountsAboveMatchASortThroughArrivalsRisesAndLeaves)
{
    std::unique_ptr<Database> db = openTestDatabase();
    createSchema(*db);
    RankCounts counts(*db);
    // The fixed seed gives the same generator output on each run, so a failure can be repeated.
    std::mt19937_64 random(27);
    // Scores near one another and far apart, with the edges of the value range among them.
    std::vector<std::int64_t> values = {0,
                                        1,
                                        15,
                                        16,
                                        17,
                                        255,
                                        256,
                                        4095,
                                        4096,
                                        65535,
                                        65536,
                                        std::int64_t{1} << 62,
                                        (std::int64_t{1} << 62) + 1};
    std::uniform_int_distribution<std::int64_t> small(0, 3000), wide(0, std::int64_t{1} << 40);
    for (int i = 0; i < 400; ++i)
        values.push_back(i % 3 ? small(random) : wide(random));

    // Each player's present score, or nothing once they have left. Every later move passes this as
    // the old score, so it has to be updated with each one.
    std::vector<std::optional<std::int64_t>> players(values.size());
    db->write([&] {
        for (size_t i = 0; i < values.size(); ++i) {
            counts.move(SongKind::Song, "1", std::nullopt, values[i]);
            players[i] = values[i];
        }
        // Some rise, some leave (a locked player), some come back.
        for (size_t i = 0; i < values.size(); i += 7) {
            // The added 1 makes this a real rise even when the random part is 0.
            const std::int64_t risen = *players[i] + small(random) + 1;
            counts.move(SongKind::Song, "1", players[i], risen);
            players[i] = risen;
        }
        for (size_t i = 3; i < values.size(); i += 11) {
            counts.move(SongKind::Song, "1", players[i], std::nullopt);
            players[i].reset();
        }
        // A step of 33 is three steps of 11, so each index here is one that left just above. That
        // is why the old score is nullopt.
        for (size_t i = 3; i < values.size(); i += 33) {
            counts.move(SongKind::Song, "1", std::nullopt, values[i]);
            players[i] = values[i];
        }
        // Another song and the levels keep counts of their own.
        counts.move(SongKind::Song, "2", std::nullopt, 10);
        counts.move(SongKind::Adventure, "1", std::nullopt, 10);
    });

    std::vector<std::int64_t> sorted;
    for (const auto& score : players)
        if (score)
            sorted.push_back(*score);
    std::sort(sorted.begin(), sorted.end());
    std::vector<std::int64_t> probes = {-5, -1, 0,    1,    14,
                                        15, 16, 4095, 4096, std::numeric_limits<std::int64_t>::max()};
    // Each starting value is probed with both neighbours, where an error of one at a tie would
    // show.
    for (std::int64_t value : values) {
        probes.push_back(value);
        probes.push_back(value - 1);
        probes.push_back(value + 1);
    }
    db->read([&] {
        for (std::int64_t probe : probes)
            ASSERT_EQ(counts.countAbove(SongKind::Song, "1", probe), sortedCountAbove(sorted, probe))
                << probe;
        EXPECT_EQ(counts.countAbove(SongKind::Song, "2", 9), 1);
        // The count is strict: the lone 10 is above 9 but not above 10.
        EXPECT_EQ(counts.countAbove(SongKind::Adventure, "1", 10), 0);
    });
}
