// SqliteDatabase: the embedded backend. A file runs in WAL mode, so readers go on while the one
// writer commits; each connection keeps its prepared statements for reuse.
#include "tools/services/Database.h"

#include <sqlite3.h>

#include <map>
#include <utility>

namespace services {

namespace {

// The message is read from the connection, so call this before anything else uses it. The busy
// flag tells lock contention apart from other errors.
[[noreturn]] void fail(sqlite3* db, const char* what, int rc)
{
    const bool busy = rc == SQLITE_BUSY || rc == SQLITE_LOCKED;
    throw DatabaseError(std::string(what) + ": " + sqlite3_errmsg(db), busy);
}

// Has two forms of ownership: with inUse_ set, the statement is borrowed from the connection's
// cache; with null, it is this object's own and is finalized. Either way it must not outlive the
// connection.
class SqliteStatement final : public StatementBackend {
public:
    // cached: the statement belongs to the connection's cache and is only reset when done.
    SqliteStatement(sqlite3* db, sqlite3_stmt* stmt, bool* inUse) : db_(db), stmt_(stmt), inUse_(inUse) {}
    ~SqliteStatement() override
    {
        // The reset ends the statement's hold on the database, and the bindings need their own
        // call because a reset keeps them. The flag is cleared last, when the statement is ready
        // for its next user.
        if (inUse_) {
            sqlite3_reset(stmt_);
            sqlite3_clear_bindings(stmt_);
            *inUse_ = false;
        } else {
            sqlite3_finalize(stmt_);
        }
    }

    void bind(int index, std::int64_t value) override
    {
        if (int rc = sqlite3_bind_int64(stmt_, index, value); rc != SQLITE_OK)
            fail(db_, "bind", rc);
    }
    void bind(int index, std::string_view value) override
    {
        // SQLITE_TRANSIENT makes SQLite copy the text, so the view need not live until step().
        if (int rc = sqlite3_bind_text(stmt_, index, value.data(), static_cast<int>(value.size()),
                                       SQLITE_TRANSIENT);
            rc != SQLITE_OK)
            fail(db_, "bind", rc);
    }
    void bindNull(int index) override
    {
        if (int rc = sqlite3_bind_null(stmt_, index); rc != SQLITE_OK)
            fail(db_, "bind", rc);
    }
    bool step() override
    {
        int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW)
            return true;
        if (rc == SQLITE_DONE)
            return false;
        fail(db_, "step", rc);
    }
    std::int64_t columnInt(int column) const override { return sqlite3_column_int64(stmt_, column); }
    std::string columnText(int column) const override
    {
        // SQL NULL comes back as an empty string; columnIsNull() tells the two apart.
        const unsigned char* text = sqlite3_column_text(stmt_, column);
        if (!text)
            return {};
        // The byte count is asked for after the text, since fetching the text may convert the
        // value. Using it also keeps embedded zero bytes.
        return std::string(reinterpret_cast<const char*>(text), sqlite3_column_bytes(stmt_, column));
    }
    bool columnIsNull(int column) const override { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }

private:
    sqlite3* db_;
    sqlite3_stmt* stmt_;
    bool* inUse_;
};

// Opened without SQLite's own mutex, so one connection must not be used by two threads at once.
class SqliteConnection final : public Connection {
public:
    explicit SqliteConnection(const std::string& path)
    {
        if (sqlite3_open_v2(path.c_str(), &db_,
                            SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                            nullptr) != SQLITE_OK) {
            // A failed open can still leave a handle, which holds the message and has to be
            // closed, in that order.
            std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
            sqlite3_close(db_);
            throw DatabaseError("cannot open database " + path + ": " + message);
        }
        // Writers of this process queue on the pool's lock; the time-out covers other processes.
        sqlite3_busy_timeout(db_, 5000);
        // SQLite keeps this setting per connection, so each one has to switch it on.
        execFixed("PRAGMA foreign_keys = ON");
        if (path != ":memory:" && !path.empty())
            execFixed("PRAGMA journal_mode = WAL");
    }
    ~SqliteConnection() override
    {
        // Cached statements are finalized here, so any Statement still borrowing one must be gone
        // by now.
        for (auto& [sql, cached] : cache_)
            sqlite3_finalize(cached.stmt);
        sqlite3_close_v2(db_);
    }

    // Statements are cached by their exact SQL text and are not evicted, so keep the text fixed
    // and bind the values.
    Statement prepare(std::string_view sql) override
    {
        auto found = cache_.find(sql);
        // When the same SQL is already running, as in a nested query, the second user gets a
        // private statement below; sharing would reset the first one's rows.
        if (found != cache_.end() && !found->second.inUse) {
            found->second.inUse = true;
            return Statement(
                std::make_unique<SqliteStatement>(db_, found->second.stmt, &found->second.inUse));
        }
        sqlite3_stmt* stmt = nullptr;
        if (int rc = sqlite3_prepare_v3(db_, sql.data(), static_cast<int>(sql.size()),
                                        SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
            rc != SQLITE_OK)
            fail(db_, "prepare", rc);
        if (found != cache_.end())
            return Statement(std::make_unique<SqliteStatement>(db_, stmt, nullptr));
        // The address of inUse is handed out, which works because std::map entries stay in place
        // as others are added.
        Cached& cached = cache_.emplace(std::string(sql), Cached{stmt, true}).first->second;
        return Statement(std::make_unique<SqliteStatement>(db_, stmt, &cached.inUse));
    }

    void execFixed(const char* sql) override
    {
        char* error = nullptr;
        if (int rc = sqlite3_exec(db_, sql, nullptr, nullptr, &error); rc != SQLITE_OK) {
            // Copied before the free, since SQLite allocated the text.
            std::string message = error ? error : sqlite3_errstr(rc);
            sqlite3_free(error);
            throw DatabaseError("exec: " + message, rc == SQLITE_BUSY || rc == SQLITE_LOCKED);
        }
    }

    // A writer takes the write lock at the start, so a transaction that reads first cannot fail
    // later when it turns to writing.
    void begin(Access access) override { execFixed(access == Access::Write ? "BEGIN IMMEDIATE" : "BEGIN"); }
    bool healthy() override { return true; }

private:
    struct Cached {
        sqlite3_stmt* stmt;
        bool inUse;
    };
    sqlite3* db_ = nullptr;
    std::map<std::string, Cached, std::less<>> cache_;
};

} // namespace

// Each in-memory connection is a database of its own: a second call with an empty name sees none
// of the first one's tables.
std::unique_ptr<Connection> ConnectSqlite(const std::string& where)
{
    return std::make_unique<SqliteConnection>(where.empty() ? std::string(":memory:") : where);
}

} // namespace services
