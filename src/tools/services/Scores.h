// Scores: each player's synced progress records, their best score per song, and the three
// rankings the game pages through: the global top list, a song's ranking and a level's ranking.
#pragma once

#include "tools/services/Catalogue.h"
#include "tools/services/Json.h"
#include "tools/services/RankCounts.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace services {

class Database;

class Scores {
public:
    Scores(Database& db, const Catalogue& catalogue, int pageSize)
        : db_(db), catalogue_(catalogue), counts_(db), pageSize_(pageSize > 0 ? pageSize : 20)
    {
    }

    // Merges the game's progress records (an array, as "data_scores" or one "dataMusic" record)
    // into the player's: best values win for stars, scores and play counts, other keys take the
    // newer value. Best scores reach the rankings as well. Only catalogue songs are kept, and a
    // record whose score no run of its song can reach is dropped whole. The player's stored
    // records are read in one statement, and each merged one is written by one upsert.
    void mergeProgress(std::int64_t userId, SongKind kind, const ClientJson& records);
    // The player's records in the order they were first synced, without "IsUpdate".
    Json progress(std::int64_t userId, SongKind kind) const;

    // True when the catalogue holds the song and one run of it can score this much.
    bool isPossibleScore(SongKind kind, const std::string& idMusic, std::int64_t score) const;

    // Keeps the better of the stored and the new score (and stars) of a song; a score that is not
    // possible (isPossibleScore) is ignored.
    void submitScore(std::int64_t userId, SongKind kind, const std::string& idMusic, std::int64_t score,
                     std::int64_t star);

    // One entry per player (their best song), best first.
    Json topLeaderboard(std::int64_t limitStart) const;
    // The ranking of one song; "rank" is where score would stand among the other players.
    Json songRanking(SongKind kind, const std::string& idMusic, std::int64_t limitStart,
                     std::optional<std::int64_t> score, std::optional<std::int64_t> self) const;

    // Takes the player's row for the rest of the transaction, so two requests of one player write
    // one after the other; returns whether the player is locked, or none for no such player.
    std::optional<bool> lockPlayer(std::int64_t userId);
    // Adds the player's scores to the ranks (an account unlocked) or takes them out (locked).
    void setCounted(std::int64_t userId, bool counted);

    // Seeds a demo player's best score (fixture players).
    void seedScore(std::int64_t userId, SongKind kind, const std::string& idMusic, std::int64_t score,
                   std::int64_t star)
    {
        submitScore(userId, kind, idMusic, score, star);
    }

private:
    struct Best {
        std::string idMusic;
        std::int64_t score, star;
    };
    // submitScore for the songs a sync raised, in a few statements whatever their number; the
    // player's row is locked already.
    void submitBests(std::int64_t userId, SongKind kind, bool locked, const std::vector<Best>& bests);

    Database& db_;
    const Catalogue& catalogue_;
    RankCounts counts_;
    int pageSize_;
};

const char* kindName(SongKind kind);

} // namespace services
