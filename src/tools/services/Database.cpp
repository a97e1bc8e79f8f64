// Database: the table of backends, the connection pool and the transaction runner.
#include "tools/services/Database.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace services {

namespace {

// A transaction that lost a race is run again this many times before its error is reported.
constexpr int kAttempts = 5;

size_t sqlitePoolSize(const std::string& where, size_t wanted)
{
    // Every connection to ":memory:" would open a database of its own.
    return where == ":memory:" || where.empty() ? 1 : wanted;
}

size_t anyPoolSize(const std::string&, size_t wanted)
{
    return wanted;
}

bool acceptsAnything(std::string_view)
{
    return true;
}

const Database::Backend kBackends[] = {
    {"postgresql", IsPostgresAddress, ConnectPostgres, anyPoolSize, false},
    {"sqlite", acceptsAnything, ConnectSqlite, sqlitePoolSize, true},
};

// The transactions running on this thread, one a database at most: the connection each uses.
struct Current {
    const Database* db;
    Connection* connection;
};
thread_local std::vector<Current> tCurrent;

Connection* currentConnection(const Database* db)
{
    for (const Current& current : tCurrent)
        if (current.db == db)
            return current.connection;
    return nullptr;
}

} // namespace

struct Database::Pool {
    Pool(const Backend& backend, std::string where, size_t capacity)
        : backend(backend), where(std::move(where)), capacity(capacity)
    {
    }

    const Backend& backend;
    std::string where;
    size_t capacity;
    std::mutex mutex;
    std::condition_variable freed;
    std::vector<std::unique_ptr<Connection>> idle;
    size_t open = 0;
    // Held across each write transaction of a single-writer store, so writers queue here instead of
    // spinning on the store's busy lock while readers go on.
    std::mutex writer;

    std::unique_ptr<Connection> acquire()
    {
        {
            std::unique_lock lock(mutex);
            freed.wait(lock, [&] { return !idle.empty() || open < capacity; });
            if (!idle.empty()) {
                std::unique_ptr<Connection> connection = std::move(idle.back());
                idle.pop_back();
                return connection;
            }
            ++open;
        }
        // A new connection is made outside the lock: a server that is slow to answer holds up only
        // the request that needs it.
        try {
            return backend.connect(where);
        } catch (...) {
            std::lock_guard lock(mutex);
            --open;
            freed.notify_one();
            throw;
        }
    }

    void release(std::unique_ptr<Connection> connection)
    {
        const bool keep = connection->healthy();
        if (!keep)
            connection.reset();
        std::lock_guard lock(mutex);
        if (keep)
            idle.push_back(std::move(connection));
        else
            --open;
        freed.notify_one();
    }
};

std::unique_ptr<Database> Database::open(const std::string& where, size_t connections)
{
    for (const Backend& backend : kBackends)
        if (backend.accepts(where)) {
            std::unique_ptr<Database> db(new Database(backend, where, connections));
            // The first connection is made now, so a wrong address fails at start, not on a request.
            db->pool_->release(db->pool_->acquire());
            return db;
        }
    throw DatabaseError("no database backend for " + where);
}

Database::Database(const Backend& backend, std::string where, size_t connections)
    : backend_(backend),
      pool_(std::make_unique<Pool>(backend, where, std::max<size_t>(1, backend.poolSize(where, connections))))
{
}

Database::~Database() = default;

void Database::transaction(Access access, const std::function<void()>& work)
{
    if (currentConnection(this)) {
        work();
        return;
    }
    for (int attempt = 1;; ++attempt) {
        std::unique_lock<std::mutex> writer;
        if (backend_.singleWriter && access == Access::Write)
            writer = std::unique_lock(pool_->writer);
        std::unique_ptr<Connection> connection = pool_->acquire();
        struct Enter {
            Enter(const Database* db, Connection* connection) { tCurrent.push_back({db, connection}); }
            ~Enter() { tCurrent.pop_back(); }
        } enter(this, connection.get());
        bool retry = false;
        try {
            connection->begin(access);
            work();
            connection->execFixed("COMMIT");
        } catch (const DatabaseError& error) {
            try {
                connection->execFixed("ROLLBACK");
            } catch (const DatabaseError&) {
                // The link is gone or the transaction never began; healthy() tells the pool.
            }
            if (!error.retryable || attempt >= kAttempts) {
                pool_->release(std::move(connection));
                throw;
            }
            retry = true;
        } catch (...) {
            try {
                connection->execFixed("ROLLBACK");
            } catch (const DatabaseError&) {
            }
            pool_->release(std::move(connection));
            throw;
        }
        pool_->release(std::move(connection));
        if (!retry)
            return;
    }
}

Statement Database::prepare(std::string_view sql)
{
    Connection* connection = currentConnection(this);
    if (!connection)
        throw DatabaseError("a statement outside a transaction");
    return connection->prepare(sql);
}

void Database::execFixed(const char* sql)
{
    Connection* connection = currentConnection(this);
    if (!connection)
        throw DatabaseError("a statement outside a transaction");
    connection->execFixed(sql);
}

} // namespace services
