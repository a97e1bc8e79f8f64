// Scores: progress merging and the ranking queries, all through bound parameters.
#include "tools/services/Scores.h"

#include "tools/services/Database.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <string>
#include <unordered_map>
#include <vector>

namespace services {

namespace {

// Keys whose best value is kept when two devices disagree.
constexpr const char* kBestKeys[] = {"star", "score", "scorecomplete", "IsPlay", "IsUnlock"};
// A sync larger than this is cut: no game has that many songs.
constexpr size_t kMaxRecordsPerSync = 10000;
// Rows of one upsert: 5 parameters each, far below what either backend binds in one statement
// (SQLite 32,766, PostgreSQL 65,535).
constexpr size_t kRowsPerUpsert = 500;

bool isBestKey(const std::string& key)
{
    return std::any_of(std::begin(kBestKeys), std::end(kBestKeys), [&](const char* k) { return key == k; });
}

// Wall-clock time stored as updated_at, which orders equal scores in a song's ranking.
std::int64_t nowMillis()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// A ranking entry with the fields the leaderboards draw; empty avatar fields are left out so the
// game does not try to fetch a picture from an empty address. No platform id (Facebook's) is
// published: a player is named by the services' own id, and a Facebook player without a
// "Picture" shows the default avatar.
Json rankingEntry(const Statement& row, int firstColumn)
{
    Json entry = Json::object();
    entry["UserId"] = std::to_string(row.columnInt(firstColumn));
    entry["FullName"] = row.columnText(firstColumn + 1);
    entry["Score"] = row.columnInt(firstColumn + 2);
    entry["Star"] = row.columnInt(firstColumn + 3);
    std::string picture = row.columnText(firstColumn + 4);
    if (!picture.empty())
        entry["Picture"] = picture;
    return entry;
}

} // namespace

// These texts are stored in the kind column and the SQL also spells out 'song', so changing them
// would cut off existing rows.
const char* kindName(SongKind kind)
{
    return kind == SongKind::Song ? "song" : "adventure";
}

void Scores::mergeProgress(std::int64_t userId, SongKind kind, const ClientJson& records)
{
    if (!records.is_array() || records.empty())
        return;
    const std::optional<bool> locked = lockPlayer(userId);
    if (!locked)
        return;
    struct Row {
        Json record = Json::object();
        std::int64_t seq = 0;
        std::int64_t score = 0, star = 0; // as stored before this sync
        bool touched = false;
    };
    std::unordered_map<std::string, Row> rows;
    std::int64_t nextSeq = 1;
    {
        Statement stored =
            db_.prepare("SELECT id_music, record, seq FROM progress WHERE user_id = ? AND kind = ?");
        stored.bind(1, userId).bind(2, kindName(kind));
        while (stored.step()) {
            Row& row = rows[stored.columnText(0)];
            if (std::optional<Json> record = parseJson(stored.columnText(1)); record && record->is_object())
                row.record = std::move(*record);
            row.seq = stored.columnInt(2);
            row.score = intOf(row.record.value("score", Json()));
            row.star = intOf(row.record.value("star", Json()));
            nextSeq = std::max(nextSeq, row.seq + 1);
        }
    }

    std::vector<std::string> touched; // in the order the sync first names them
    size_t count = 0;
    for (const ClientJson& incoming : records) {
        if (++count > kMaxRecordsPerSync)
            break;
        if (!incoming.is_object())
            continue;
        auto id = incoming.find("IdMusic");
        if (id == incoming.end())
            continue;
        const std::string idMusic = textOf(*id);
        if (idMusic.empty() || !catalogue_.findSong(kind, idMusic))
            continue;
        bool possible = true;
        for (const char* key : {"score", "scorecomplete"})
            if (auto value = incoming.find(key); value != incoming.end())
                possible = possible && isPossibleScore(kind, idMusic, intOf(*value));
        if (!possible)
            continue;
        auto [found, fresh] = rows.try_emplace(idMusic);
        Row& row = found->second;
        if (fresh)
            row.seq = nextSeq++;
        if (!row.touched) {
            row.touched = true;
            touched.push_back(idMusic);
        }
        for (const auto& [key, value] : incoming.items()) {
            if (key == "IsUpdate")
                continue;
            if (isBestKey(key) && row.record.contains(key))
                row.record[key] = std::max(intOf(row.record[key]), intOf(value));
            else if (isBestKey(key))
                row.record[key] = intOf(value);
            else
                row.record[key] = Json(value);
        }
        row.record["IdMusic"] = idMusic;
    }
    if (touched.empty())
        return;

    // One statement writes a batch of rows, so a sync costs a statement per kRowsPerUpsert songs
    // rather than one per song.
    for (size_t first = 0; first < touched.size(); first += kRowsPerUpsert) {
        const size_t count = std::min(kRowsPerUpsert, touched.size() - first);
        std::string sql = "INSERT INTO progress (user_id, kind, id_music, record, seq) VALUES ";
        for (size_t i = 0; i < count; ++i)
            sql += i == 0 ? "(?, ?, ?, ?, ?)" : ", (?, ?, ?, ?, ?)";
        sql += " ON CONFLICT (user_id, kind, id_music) DO UPDATE SET record = excluded.record";
        Statement upsert = db_.prepare(sql);
        int parameter = 1;
        for (size_t i = first; i < first + count; ++i) {
            const Row& row = rows[touched[i]];
            upsert.bind(parameter++, userId)
                .bind(parameter++, kindName(kind))
                .bind(parameter++, touched[i])
                .bind(parameter++, dumpJson(row.record))
                .bind(parameter++, row.seq);
        }
        upsert.runLater();
    }

    // Only a better score or more stars reach the rankings.
    std::vector<Best> raised;
    for (const std::string& idMusic : touched) {
        const Row& row = rows[idMusic];
        const std::int64_t score = intOf(row.record.value("score", Json()));
        const std::int64_t star = intOf(row.record.value("star", Json()));
        if ((score > 0 || star > 0) && (score > row.score || star > row.star))
            raised.push_back({idMusic, score, star});
    }
    submitBests(userId, kind, *locked, raised);
}

void Scores::submitBests(std::int64_t userId, SongKind kind, bool locked, const std::vector<Best>& bests)
{
    if (bests.empty())
        return;
    // The player's stored bests, read once under their row lock.
    std::unordered_map<std::string, std::pair<std::int64_t, std::int64_t>> stored;
    {
        Statement query =
            db_.prepare("SELECT id_music, score, star FROM scores WHERE user_id = ? AND kind = ?");
        query.bind(1, userId).bind(2, kindName(kind));
        while (query.step())
            stored[query.columnText(0)] = {query.columnInt(1), query.columnInt(2)};
    }
    struct Raise {
        const std::string* idMusic;
        std::int64_t score, star; // as sent
        std::int64_t best, bestStar;
    };
    std::vector<Raise> raises;
    std::vector<RankCounts::Move> moves;
    for (const Best& sent : bests) {
        if (!isPossibleScore(kind, sent.idMusic, sent.score))
            continue;
        const std::int64_t star = std::clamp<std::int64_t>(sent.star, 0, 3);
        auto before = stored.find(sent.idMusic);
        const bool known = before != stored.end();
        if (known && sent.score <= before->second.first && star <= before->second.second)
            continue;
        const std::int64_t best = known ? std::max(before->second.first, sent.score) : sent.score;
        const std::int64_t bestStar = known ? std::max(before->second.second, star) : star;
        raises.push_back({&sent.idMusic, sent.score, star, best, bestStar});
        if (!locked && (!known || best != before->second.first))
            moves.push_back({sent.idMusic, known ? std::optional(before->second.first) : std::nullopt, best});
    }
    if (raises.empty())
        return;

    // The same upsert as a single send's, a batch of rows a statement.
    const std::int64_t now = nowMillis();
    for (size_t first = 0; first < raises.size(); first += kRowsPerUpsert) {
        const size_t count = std::min(kRowsPerUpsert, raises.size() - first);
        std::string sql = "INSERT INTO scores (user_id, kind, id_music, score, star, updated_at) VALUES ";
        for (size_t i = 0; i < count; ++i)
            sql += i == 0 ? "(?, ?, ?, ?, ?, ?)" : ", (?, ?, ?, ?, ?, ?)";
        sql += R"sql( ON CONFLICT (user_id, kind, id_music) DO UPDATE SET
            updated_at = CASE WHEN excluded.score > scores.score THEN excluded.updated_at ELSE scores.updated_at END,
            score = CASE WHEN excluded.score > scores.score THEN excluded.score ELSE scores.score END,
            star = CASE WHEN excluded.star > scores.star THEN excluded.star ELSE scores.star END)sql";
        Statement upsert = db_.prepare(sql);
        int parameter = 1;
        for (size_t i = first; i < first + count; ++i)
            upsert.bind(parameter++, userId)
                .bind(parameter++, kindName(kind))
                .bind(parameter++, *raises[i].idMusic)
                .bind(parameter++, raises[i].score)
                .bind(parameter++, raises[i].star)
                .bind(parameter++, now);
        upsert.runLater();
    }
    counts_.moveAll(kind, moves);
    if (kind != SongKind::Song)
        return;

    // The player's best song for the top list, as the sends one after the other would leave it: a
    // better score elsewhere takes its place, and the same song brings its stored score along.
    std::optional<Best> top;
    {
        Statement query = db_.prepare("SELECT id_music, score, star FROM best_scores WHERE user_id = ?");
        query.bind(1, userId);
        if (query.step())
            top = Best{query.columnText(0), query.columnInt(1), query.columnInt(2)};
    }
    const std::optional<Best> was = top;
    for (const Raise& raise : raises)
        if (!top || raise.best > top->score || *raise.idMusic == top->idMusic)
            top = Best{*raise.idMusic, raise.best, raise.bestStar};
    if (was && top->idMusic == was->idMusic && top->score == was->score && top->star == was->star)
        return;
    db_.prepare(R"sql(
        INSERT INTO best_scores (user_id, id_music, score, star) VALUES (?, ?, ?, ?)
        ON CONFLICT (user_id) DO UPDATE SET id_music = excluded.id_music, score = excluded.score, star = excluded.star
    )sql")
        .bind(1, userId)
        .bind(2, top->idMusic)
        .bind(3, top->score)
        .bind(4, top->star)
        .runLater();
}

bool Scores::isPossibleScore(SongKind kind, const std::string& idMusic, std::int64_t score) const
{
    std::optional<std::int64_t> bound = catalogue_.maxScore(kind, idMusic);
    return bound && score >= 0 && score <= *bound;
}

Json Scores::progress(std::int64_t userId, SongKind kind) const
{
    Json records = Json::array();
    Statement query = db_.prepare("SELECT record FROM progress WHERE user_id = ? AND kind = ? ORDER BY seq");
    query.bind(1, userId).bind(2, kindName(kind));
    // A stored record that does not parse to an object is left out, and the rest are still
    // returned.
    while (query.step())
        if (std::optional<Json> record = parseJson(query.columnText(0)); record && record->is_object())
            records.push_back(std::move(*record));
    return records;
}

std::optional<bool> Scores::lockPlayer(std::int64_t userId)
{
    // A no-op write that takes the player's row lock on a server with row locks.
    Statement lock = db_.prepare("UPDATE users SET locked = locked WHERE id = ? RETURNING locked");
    lock.bind(1, userId);
    if (!lock.step())
        return std::nullopt;
    const bool locked = lock.columnInt(0) != 0;
    lock.run();
    return locked;
}

void Scores::submitScore(std::int64_t userId, SongKind kind, const std::string& idMusic, std::int64_t score,
                         std::int64_t star)
{
    if (!isPossibleScore(kind, idMusic, score))
        return;
    star = std::clamp<std::int64_t>(star, 0, 3);
    auto readStored = [&]() -> std::optional<std::pair<std::int64_t, std::int64_t>> {
        Statement stored =
            db_.prepare("SELECT score, star FROM scores WHERE user_id = ? AND kind = ? AND id_music = ?");
        stored.bind(1, userId).bind(2, kindName(kind)).bind(3, idMusic);
        if (!stored.step())
            return std::nullopt;
        return std::pair{stored.columnInt(0), stored.columnInt(1)};
    };
    // Stored bests only ever rise, so a send that is no better than what was read needs no lock.
    if (auto stored = readStored(); stored && score <= stored->first && star <= stored->second)
        return;
    // The player's row lock and the stored best under it, in one statement.
    Statement lock = db_.prepare(R"sql(
        UPDATE users SET locked = locked WHERE id = ? RETURNING locked,
            (SELECT score FROM scores WHERE user_id = ? AND kind = ? AND id_music = ?),
            (SELECT star FROM scores WHERE user_id = ? AND kind = ? AND id_music = ?)
    )sql");
    lock.bind(1, userId).bind(2, userId).bind(3, kindName(kind)).bind(4, idMusic);
    lock.bind(5, userId).bind(6, kindName(kind)).bind(7, idMusic);
    if (!lock.step())
        return;
    const std::optional<bool> locked = lock.columnInt(0) != 0;
    std::optional<std::pair<std::int64_t, std::int64_t>> before;
    if (!lock.columnIsNull(1))
        before = std::pair{lock.columnInt(1), lock.columnInt(2)};
    lock.run();
    if (before && score <= before->first && star <= before->second)
        return;
    // Every right-hand side reads the row as it was, so updated_at moves only with a better score.
    db_.prepare(R"sql(
        INSERT INTO scores (user_id, kind, id_music, score, star, updated_at) VALUES (?, ?, ?, ?, ?, ?)
        ON CONFLICT (user_id, kind, id_music) DO UPDATE SET
            updated_at = CASE WHEN excluded.score > scores.score THEN excluded.updated_at ELSE scores.updated_at END,
            score = CASE WHEN excluded.score > scores.score THEN excluded.score ELSE scores.score END,
            star = CASE WHEN excluded.star > scores.star THEN excluded.star ELSE scores.star END
    )sql")
        .bind(1, userId)
        .bind(2, kindName(kind))
        .bind(3, idMusic)
        .bind(4, score)
        .bind(5, star)
        .bind(6, nowMillis())
        .runLater();
    const std::int64_t best = before ? std::max(before->first, score) : score;
    const std::int64_t bestStar = before ? std::max(before->second, star) : star;
    if (!*locked && (!before || best != before->first))
        counts_.move(kind, idMusic, before ? std::optional(before->first) : std::nullopt, best);
    if (kind != SongKind::Song)
        return;
    // The player's best song for the top list: a better score elsewhere takes its place, and the
    // same song brings its stored score and stars along.
    db_.prepare(R"sql(
        INSERT INTO best_scores (user_id, id_music, score, star) VALUES (?, ?, ?, ?)
        ON CONFLICT (user_id) DO UPDATE SET id_music = excluded.id_music, score = excluded.score, star = excluded.star
        WHERE excluded.score > best_scores.score OR excluded.id_music = best_scores.id_music
    )sql")
        .bind(1, userId)
        .bind(2, idMusic)
        .bind(3, best)
        .bind(4, bestStar)
        .runLater();
}

void Scores::setCounted(std::int64_t userId, bool counted)
{
    Statement query = db_.prepare("SELECT kind, id_music, score FROM scores WHERE user_id = ?");
    query.bind(1, userId);
    while (query.step()) {
        const SongKind kind = query.columnText(0) == "song" ? SongKind::Song : SongKind::Adventure;
        const std::int64_t score = query.columnInt(2);
        counts_.move(kind, query.columnText(1), counted ? std::nullopt : std::optional(score),
                     counted ? std::optional(score) : std::nullopt);
    }
}

Json Scores::topLeaderboard(std::int64_t limitStart) const
{
    limitStart = std::max<std::int64_t>(0, limitStart);
    // Each player's entry names the song of their best score, read along the best-score index.
    Statement query = db_.prepare(R"sql(
        SELECT b.id_music, u.id, u.full_name, b.score, b.star, u.picture
        FROM best_scores b JOIN users u ON u.id = b.user_id
        WHERE u.locked = 0
        ORDER BY b.score DESC, b.user_id ASC
        LIMIT ? OFFSET ?
    )sql");
    query.bind(1, static_cast<std::int64_t>(pageSize_) + 1).bind(2, limitStart);
    Json list = Json::array();
    bool more = false;
    while (query.step()) {
        if (static_cast<int>(list.size()) == pageSize_) {
            more = true;
            break;
        }
        Json entry = rankingEntry(query, 1);
        std::string idMusic = query.columnText(0);
        entry["IdMusic"] = idMusic;
        if (const Json* song = catalogue_.findSong(SongKind::Song, idMusic)) {
            for (const char* key : {"Name", "Songer", "Image"})
                if (song->contains(key))
                    entry[key] = (*song)[key];
        }
        list.push_back(std::move(entry));
    }
    Json reply = Json::object();
    reply["list_data"] = std::move(list);
    if (more)
        reply["limit"] = limitStart + pageSize_;
    return reply;
}

Json Scores::songRanking(SongKind kind, const std::string& idMusic, std::int64_t limitStart,
                         std::optional<std::int64_t> score, std::optional<std::int64_t> self) const
{
    limitStart = std::max<std::int64_t>(0, limitStart);
    // The rank is asked first and read last, so both queries go out together.
    std::optional<Statement> rank;
    if (score)
        rank = counts_.countAboveQuery(kind, idMusic, *score, self);
    Statement query = db_.prepare(R"sql(
        SELECT u.id, u.full_name, s.score, s.star, u.picture
        FROM scores s JOIN users u ON u.id = s.user_id
        WHERE s.kind = ? AND s.id_music = ? AND u.locked = 0
        ORDER BY s.score DESC, s.updated_at ASC, s.user_id ASC
        LIMIT ? OFFSET ?
    )sql");
    query.bind(1, kindName(kind))
        .bind(2, idMusic)
        .bind(3, static_cast<std::int64_t>(pageSize_) + 1)
        .bind(4, limitStart);
    Json list = Json::array();
    bool more = false;
    while (query.step()) {
        if (static_cast<int>(list.size()) == pageSize_) {
            more = true;
            break;
        }
        list.push_back(rankingEntry(query, 0));
    }
    Json reply = Json::object();
    reply["list_data"] = std::move(list);
    if (more)
        reply["limit"] = limitStart + pageSize_;
    // The player's own stored best is left out, so a first send ranks against the others.
    if (rank)
        reply["rank"] = (rank->step() ? rank->columnInt(0) : 0) + 1;
    return reply;
}

} // namespace services
