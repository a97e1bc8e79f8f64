// RankCounts: how many unlocked players' best scores of a song lie above a given score, read in a
// bounded number of rows whatever the number of scores. The counts form a tree in the score_counts
// table: at level l a bucket holds the scores whose value shifted right by 4·l bits is its number,
// so a score above X differs from X first at one level, in a bucket right of X's own under the
// same parent. Buckets that are the first child of their parent are never read that way, so they
// are not kept, and the one-bucket top levels every score shares are never written.
#pragma once

#include "tools/services/Database.h"

#include "tools/services/Catalogue.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace services {

class Database;

class RankCounts {
public:
    // The buckets one score is counted in, a level and a bucket number each.
    struct Bucket {
        int level;
        std::int64_t number;
    };
    static std::vector<Bucket> bucketsOf(std::int64_t score);

    explicit RankCounts(Database& db) : db_(db) {}

    // Moves one player's score within a song's counts: from (none: a first score) to (none: the
    // score leaves the counts, as when the player is locked). Runs in the caller's transaction.
    void move(SongKind kind, const std::string& idMusic, std::optional<std::int64_t> from,
              std::optional<std::int64_t> to);
    // The moves of many songs at once (a progress sync), in a statement per few hundred buckets.
    struct Move {
        std::string idMusic;
        std::optional<std::int64_t> from, to;
    };
    void moveAll(SongKind kind, const std::vector<Move>& moves);
    // The number of counted scores of the song strictly above score, the one of the player `except`
    // left out.
    std::int64_t countAbove(SongKind kind, const std::string& idMusic, std::int64_t score,
                            std::optional<std::int64_t> except = std::nullopt) const;
    // The same count as a statement already sent ahead, whose one row is read later: a caller
    // with another query to run gets both answers in one round trip.
    Statement countAboveQuery(SongKind kind, const std::string& idMusic, std::int64_t score,
                              std::optional<std::int64_t> except = std::nullopt) const;
    // Fills the counts from the scores table when they are empty (a file from before they existed,
    // or a copied database).
    void buildIfMissing();

private:
    Database& db_;
};

} // namespace services
