// Schema: table definitions. Passwords live only as salted PBKDF2 hashes and session tokens only
// as SHA-256 digests, so the file holds nothing a player could sign in with.
#include "tools/services/Schema.h"

#include "tools/services/Database.h"

namespace services {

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
        CREATE INDEX IF NOT EXISTS scores_by_song ON scores(kind, id_music, score DESC);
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
