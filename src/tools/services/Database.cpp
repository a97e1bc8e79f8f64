// Database: prepared statements over SQLite.
#include "tools/services/Database.h"

#include <sqlite3.h>

#include <utility>

namespace services {

// Wraps a SQLite connection and its statements in owning objects, and turns failures to open,
// prepare, bind, step or execute into a DatabaseError carrying the message text. A Database hands
// out Statements that borrow its connection; the caller binds parameters, calls step() until it
// returns false, and reads columns of the current row between steps. Columns count from 0, unlike
// parameters.
Statement::Statement(sqlite3* db, std::string_view sql) : db_(db)
{
    if (sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &stmt_, nullptr) != SQLITE_OK)
        throw DatabaseError(std::string("prepare: ") + sqlite3_errmsg(db));
}

// Emptying the source's stmt_ leaves one owner, so the handle is finalized once, by the new
// object.
Statement::Statement(Statement&& other) noexcept : db_(other.db_), stmt_(std::exchange(other.stmt_, nullptr))
{
}

Statement::~Statement()
{
    if (stmt_)
        sqlite3_finalize(stmt_);
}

Statement& Statement::bind(int index, std::int64_t value)
{
    if (sqlite3_bind_int64(stmt_, index, value) != SQLITE_OK)
        throw DatabaseError(std::string("bind: ") + sqlite3_errmsg(db_));
    return *this;
}

Statement& Statement::bind(int index, std::string_view value)
{
    // SQLITE_TRANSIENT makes SQLite copy the bytes during the call, so the viewed text need not
    // outlive it.
    if (sqlite3_bind_text(stmt_, index, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT) !=
        SQLITE_OK)
        throw DatabaseError(std::string("bind: ") + sqlite3_errmsg(db_));
    return *this;
}

Statement& Statement::bindNull(int index)
{
    if (sqlite3_bind_null(stmt_, index) != SQLITE_OK)
        throw DatabaseError(std::string("bind: ") + sqlite3_errmsg(db_));
    return *this;
}

bool Statement::step()
{
    int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    throw DatabaseError(std::string("step: ") + sqlite3_errmsg(db_));
}

void Statement::run()
{
    while (step()) {
    }
}

std::int64_t Statement::columnInt(int column) const
{
    return sqlite3_column_int64(stmt_, column);
}

std::string Statement::columnText(int column) const
{
    const unsigned char* text = sqlite3_column_text(stmt_, column);
    // SQL NULL arrives as a null pointer and reads as empty text; columnIsNull tells the two
    // apart.
    if (!text)
        return {};
    // The length is asked for after the text, so it counts the bytes of the converted UTF-8 form,
    // and embedded zero bytes survive.
    return std::string(reinterpret_cast<const char*>(text), sqlite3_column_bytes(stmt_, column));
}

bool Statement::columnIsNull(int column) const
{
    return sqlite3_column_type(stmt_, column) == SQLITE_NULL;
}

Database::Database(const std::string& path)
{
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
        // A failed open normally still yields a handle, which holds the message and must be
        // closed; the text is copied before that.
        std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
        sqlite3_close(db_);
        db_ = nullptr;
        throw DatabaseError("cannot open database " + path + ": " + message);
    }
    // Waits up to 2 seconds for another connection's lock before a call fails as busy.
    sqlite3_busy_timeout(db_, 2000);
}

Database::~Database()
{
    // The v2 close postpones the release while statements are still unfinalized, so their later
    // finalize stays valid.
    sqlite3_close_v2(db_);
}

Statement Database::prepare(std::string_view sql)
{
    return Statement(db_, sql);
}

void Database::execFixed(const char* sql)
{
    char* error = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        std::string message = error ? error : "unknown error";
        sqlite3_free(error);
        throw DatabaseError("exec: " + message);
    }
}

std::int64_t Database::lastInsertId() const
{
    return sqlite3_last_insert_rowid(db_);
}

int Database::changes() const
{
    return sqlite3_changes(db_);
}

} // namespace services
