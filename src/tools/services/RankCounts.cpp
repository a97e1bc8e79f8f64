// RankCounts: the tree of score buckets, written with each changed best score and summed for a rank.
#include "tools/services/RankCounts.h"

#include "tools/services/Database.h"
#include "tools/services/Scores.h"

#include <algorithm>
#include <iterator>
#include <limits>
#include <map>
#include <tuple>
#include <utility>

namespace services {

namespace {

constexpr int kLevelBits = 4;
constexpr std::int64_t kChildren = 1 << kLevelBits;
// Enough levels for any non-negative 64-bit value.
constexpr int kLevels = 64 / kLevelBits;

// The tree holds score + 1, so that every score, 0 included, lies above the value -1 stands for,
// and a rank asked for a negative score counts every score. The largest score shares the place of
// the one below it rather than overflow.
std::int64_t treeValue(std::int64_t score)
{
    if (score < 0)
        return 0;
    return std::min(score, std::numeric_limits<std::int64_t>::max() - 1) + 1;
}

constexpr const char* kTreeValueSql =
    "(CASE WHEN s.score >= 9223372036854775806 THEN 9223372036854775807 ELSE s.score + 1 END)";

// The sum of the buckets right of the value's own at every level; with `except`, less one when that
// player's own counted score lies above the value.
const std::string& countAboveSql(bool except)
{
    static const auto build = [](bool withExcept) {
        std::string text = "SELECT COALESCE(SUM(n), 0)";
        if (withExcept)
            text +=
                " - (SELECT COUNT(*) FROM scores s JOIN users u ON u.id = s.user_id WHERE s.user_id = ? AND "
                "s.kind = ? AND s.id_music = ? AND s.score > ? AND u.locked = 0)";
        text += " FROM (";
        for (int level = 0; level < kLevels; ++level) {
            if (level)
                text += " UNION ALL ";
            text += "SELECT n FROM score_counts WHERE kind = ? AND id_music = ? AND level = " +
                    std::to_string(level) + " AND bucket > ? AND bucket <= ?";
        }
        return text + ") AS counted";
    };
    static const std::string plain = build(false), withExcept = build(true);
    return except ? withExcept : plain;
}

// Five parameters a bucket, far below what either backend binds in one statement.
constexpr size_t kBucketsPerUpsert = 500;

std::string upsertSql(size_t rows)
{
    std::string text = "INSERT INTO score_counts (kind, id_music, level, bucket, n) VALUES ";
    for (size_t i = 0; i < rows; ++i)
        text += i ? ", (?, ?, ?, ?, ?)" : "(?, ?, ?, ?, ?)";
    return text +
           " ON CONFLICT (kind, id_music, level, bucket) DO UPDATE SET n = score_counts.n + excluded.n";
}

} // namespace

std::vector<RankCounts::Bucket> RankCounts::bucketsOf(std::int64_t score)
{
    std::vector<Bucket> buckets;
    const std::int64_t value = treeValue(score);
    for (int level = 0; level < kLevels; ++level)
        if (const std::int64_t number = value >> (level * kLevelBits); number % kChildren != 0)
            buckets.push_back({level, number});
    return buckets;
}

void RankCounts::move(SongKind kind, const std::string& idMusic, std::optional<std::int64_t> from,
                      std::optional<std::int64_t> to)
{
    moveAll(kind, {{idMusic, from, to}});
}

void RankCounts::moveAll(SongKind kind, const std::vector<Move>& moves)
{
    // Sorted, so that every transaction takes the row locks of the counts in one order; the buckets
    // a move leaves and enters alike (the shared ancestors) cancel out.
    std::map<std::tuple<std::string, int, std::int64_t>, std::int64_t> deltas;
    for (const Move& move : moves) {
        if (move.from)
            for (const Bucket& bucket : bucketsOf(*move.from))
                deltas[{move.idMusic, bucket.level, bucket.number}] -= 1;
        if (move.to)
            for (const Bucket& bucket : bucketsOf(*move.to))
                deltas[{move.idMusic, bucket.level, bucket.number}] += 1;
    }
    std::erase_if(deltas, [](const auto& entry) { return entry.second == 0; });
    for (auto first = deltas.begin(); first != deltas.end();) {
        const size_t rows = std::min<size_t>(kBucketsPerUpsert, std::distance(first, deltas.end()));
        Statement upsert = db_.prepare(upsertSql(rows));
        int index = 1;
        for (size_t i = 0; i < rows; ++i, ++first) {
            const auto& [key, delta] = *first;
            upsert.bind(index++, kindName(kind))
                .bind(index++, std::get<0>(key))
                .bind(index++, static_cast<std::int64_t>(std::get<1>(key)))
                .bind(index++, std::get<2>(key))
                .bind(index++, delta);
        }
        upsert.runLater();
    }
}

std::int64_t RankCounts::countAbove(SongKind kind, const std::string& idMusic, std::int64_t score,
                                    std::optional<std::int64_t> except) const
{
    Statement query = countAboveQuery(kind, idMusic, score, except);
    return query.step() ? query.columnInt(0) : 0;
}

Statement RankCounts::countAboveQuery(SongKind kind, const std::string& idMusic, std::int64_t score,
                                      std::optional<std::int64_t> except) const
{
    const std::int64_t value = score < 0 ? 0 : treeValue(score);
    Statement query = db_.prepare(countAboveSql(except.has_value()));
    int index = 1;
    if (except)
        query.bind(index++, *except)
            .bind(index++, kindName(kind))
            .bind(index++, idMusic)
            .bind(index++, score);
    for (int level = 0; level < kLevels; ++level) {
        const std::int64_t bucket = value >> (level * kLevelBits);
        // The buckets right of this one under the same parent.
        query.bind(index++, kindName(kind))
            .bind(index++, idMusic)
            .bind(index++, bucket)
            .bind(index++, bucket | (kChildren - 1));
    }
    query.prefetch();
    return query;
}

void RankCounts::buildIfMissing()
{
    {
        Statement any = db_.prepare("SELECT 1 FROM score_counts LIMIT 1");
        if (any.step())
            return;
    }
    for (int level = 0; level < kLevels; ++level) {
        const std::string bucket =
            std::string("(") + kTreeValueSql + " >> " + std::to_string(level * kLevelBits) + ")";
        db_.prepare(
               "INSERT INTO score_counts (kind, id_music, level, bucket, n) SELECT s.kind, s.id_music, " +
               std::to_string(level) + ", " + bucket +
               ", COUNT(*) FROM scores s JOIN users u ON u.id = s.user_id WHERE u.locked = 0 AND " + bucket +
               " % 16 != 0 GROUP BY 1, 2, 3, 4")
            .run();
    }
}

} // namespace services
