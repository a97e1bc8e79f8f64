// Schema: table definitions. Passwords live only as salted PBKDF2 hashes and session tokens only
// as SHA-256 digests, so the file holds nothing a player could sign in with. The leaderboards page
// along indexes: a song's ranking in score order, and the top list over each player's best song
// (best_scores), kept as scores arrive so a page never groups the whole scores table.
#include "tools/services/Schema.h"

#include "tools/services/Database.h"

namespace services {

// Runs one fixed SQL batch that can be repeated on a database already set up: tables and indexes
// are made only when absent, and the backfill skips players who already have a row. A table that
// exists is not altered, so a column added to a CREATE TABLE here does not reach older databases
// by itself. Order matters within the batch: best_scores is filled from scores, so both must exist
// by then. Deleting a users row cascades to sessions, progress, scores, best_scores and
// jewel_raises, while clicks has no link to users and stays.
void createSchema(Database& db)
{
    db.execFixed(R"sql(
        PRAGMA foreign_keys = ON;
        CREATE TABLE IF NOT EXISTS users (
            id INTEGER PRIMARY KEY AUTOINCREMENT,
            user_name TEXT UNIQUE COLLATE NOCASE,
            fb_id TEXT UNIQUE,
            full_name TEXT NOT NULL DEFAULT '',
            picture TEXT NOT NULL DEFAULT '',
            pwd_salt TEXT,
            pwd_hash TEXT,
            pwd_iterations INTEGER NOT NULL DEFAULT 0,
            role INTEGER NOT NULL DEFAULT 0,
            jewel INTEGER NOT NULL DEFAULT 0,
            locked INTEGER NOT NULL DEFAULT 0,
            level_unlock_adventure INTEGER NOT NULL DEFAULT 1,
            device_id TEXT NOT NULL DEFAULT '',
            created_at INTEGER NOT NULL DEFAULT (strftime('%s','now'))
        );
        CREATE TABLE IF NOT EXISTS sessions (
            token_hash TEXT PRIMARY KEY,
            user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
            device_id TEXT NOT NULL DEFAULT '',
            created_at INTEGER NOT NULL DEFAULT (strftime('%s','now'))
        );
        CREATE INDEX IF NOT EXISTS sessions_by_user ON sessions(user_id, created_at);
        CREATE TABLE IF NOT EXISTS progress (
            user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
            kind TEXT NOT NULL,
            id_music TEXT NOT NULL,
            record TEXT NOT NULL,
            seq INTEGER NOT NULL,
            PRIMARY KEY (user_id, kind, id_music)
        );
        CREATE TABLE IF NOT EXISTS scores (
            user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
            kind TEXT NOT NULL,
            id_music TEXT NOT NULL,
            score INTEGER NOT NULL,
            star INTEGER NOT NULL DEFAULT 0,
            updated_at INTEGER NOT NULL,
            PRIMARY KEY (user_id, kind, id_music)
        );
        DROP INDEX IF EXISTS scores_by_song;
        CREATE INDEX IF NOT EXISTS scores_by_song_rank ON scores(kind, id_music, score DESC, updated_at, user_id);
        CREATE TABLE IF NOT EXISTS best_scores (
            user_id INTEGER PRIMARY KEY REFERENCES users(id) ON DELETE CASCADE,
            id_music TEXT NOT NULL,
            score INTEGER NOT NULL,
            star INTEGER NOT NULL DEFAULT 0
        );
        CREATE INDEX IF NOT EXISTS best_scores_by_score ON best_scores(score DESC, user_id);
        INSERT OR IGNORE INTO best_scores (user_id, id_music, score, star)
            SELECT user_id, id_music, MAX(score), star FROM scores WHERE kind = 'song' GROUP BY user_id;
        CREATE TABLE IF NOT EXISTS jewel_raises (
            user_id INTEGER PRIMARY KEY REFERENCES users(id) ON DELETE CASCADE,
            window_start INTEGER NOT NULL,
            raised INTEGER NOT NULL
        );
        CREATE TABLE IF NOT EXISTS clicks (
            id INTEGER PRIMARY KEY AUTOINCREMENT,
            app_id TEXT NOT NULL DEFAULT '',
            ad_type TEXT NOT NULL DEFAULT '',
            unit_id TEXT NOT NULL DEFAULT '',
            device_id TEXT NOT NULL DEFAULT '',
            query TEXT NOT NULL DEFAULT '',
            at INTEGER NOT NULL DEFAULT (strftime('%s','now'))
        );
    )sql");
}

} // namespace services
