// Database: the table of backends, the connection pool and the transaction runner.
#include "tools/services/Database.h"

#include <algorithm>
#include <atomic>
#include <chrono>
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

struct Enter {
    Enter(const Database* db, Connection* connection) { tCurrent.push_back({db, connection}); }
    ~Enter() { tCurrent.pop_back(); }
};

void rollbackQuietly(Connection& connection, const char* sql = nullptr)
{
    try {
        if (sql)
            connection.execFixed(sql);
        else
            connection.rollback();
    } catch (const DatabaseError&) {
        // The link is gone or the transaction never began; the caller reports the first error.
    }
}

// A transaction is committed once no writer waits behind it, or once it holds this many requests
// or has been open this long, so a steady stream of writers still sees its commits.
constexpr int kMostInOneCommit = 256;
constexpr auto kLongestOpen = std::chrono::milliseconds(20);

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

    // A single-writer file commits its writers in groups: each request's work runs in a savepoint of
    // one open transaction on the writer's own connection, and one commit (one flush to disk) ends
    // the work of every request that arrived meanwhile. A request is answered after its commit.
    struct Group {
        std::unique_ptr<Connection> connection;
        std::atomic<int> queued{0}; // requests waiting for `writer`
        bool open = false;
        std::uint64_t generation = 0; // of the open transaction
        int requests = 0;
        std::chrono::steady_clock::time_point openedAt;
        std::mutex doneMutex;
        std::condition_variable done;
        std::uint64_t finished = 0; // the last generation whose commit has ended
        std::uint64_t failedGeneration = 0;
        std::string failure;
    };
    std::unique_ptr<Group> group;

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
        std::vector<std::unique_ptr<Connection>> stale;
        {
            std::lock_guard lock(mutex);
            if (keep) {
                idle.push_back(std::move(connection));
            } else {
                // A lost link usually means the server went away (a restart): the idle connections
                // were opened before it too, so they are let go rather than fail one request each.
                --open;
                open -= idle.size();
                stale.swap(idle);
            }
        }
        freed.notify_all();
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
    // A database of one connection (SQLite in memory) has nothing to flush and no second connection
    // to read from while writes wait.
    if (backend.singleWriter && pool_->capacity > 1)
        pool_->group = std::make_unique<Pool::Group>();
}

void Database::writeInGroup(const std::function<void()>& work)
{
    Pool::Group& group = *pool_->group;
    for (int attempt = 1;; ++attempt) {
        ++group.queued;
        std::unique_lock writer(pool_->writer);
        --group.queued;
        if (!group.connection)
            group.connection = backend_.connect(pool_->where);
        Connection& connection = *group.connection;
        if (!group.open) {
            connection.begin(Access::Write);
            group.open = true;
            ++group.generation;
            group.requests = 0;
            group.openedAt = std::chrono::steady_clock::now();
        }
        const std::uint64_t mine = group.generation;
        ++group.requests;
        std::exception_ptr failed;
        bool retry = false;
        {
            Enter enter(this, &connection);
            try {
                connection.execFixed("SAVEPOINT request");
                work();
                connection.execFixed("RELEASE request");
            } catch (const DatabaseError& error) {
                rollbackQuietly(connection, "ROLLBACK TO request");
                rollbackQuietly(connection, "RELEASE request");
                retry = error.retryable && attempt < kAttempts;
                failed = std::current_exception();
            } catch (...) {
                rollbackQuietly(connection, "ROLLBACK TO request");
                rollbackQuietly(connection, "RELEASE request");
                failed = std::current_exception();
            }
        }
        const bool commitNow = group.queued == 0 || group.requests >= kMostInOneCommit ||
                               std::chrono::steady_clock::now() - group.openedAt >= kLongestOpen;
        if (commitNow) {
            std::string failure;
            try {
                connection.commit();
            } catch (const DatabaseError& error) {
                failure = error.what();
                rollbackQuietly(connection);
            }
            group.open = false;
            std::lock_guard lock(group.doneMutex);
            group.finished = mine;
            if (!failure.empty()) {
                group.failedGeneration = mine;
                group.failure = failure;
            }
            group.done.notify_all();
        }
        writer.unlock();
        if (retry)
            continue;
        std::unique_lock lock(group.doneMutex);
        group.done.wait(lock, [&] { return group.finished >= mine; });
        if (failed)
            std::rethrow_exception(failed);
        if (group.failedGeneration == mine)
            throw DatabaseError("commit: " + group.failure);
        return;
    }
}

Database::~Database() = default;

void Database::transaction(Access access, const std::function<void()>& work)
{
    if (currentConnection(this)) {
        work();
        return;
    }
    if (access == Access::Write && pool_->group) {
        writeInGroup(work);
        return;
    }
    for (int attempt = 1;; ++attempt) {
        std::unique_lock<std::mutex> writer;
        if (backend_.singleWriter && access == Access::Write)
            writer = std::unique_lock(pool_->writer);
        std::unique_ptr<Connection> connection = pool_->acquire();
        Enter enter(this, connection.get());
        bool retry = false;
        try {
            connection->begin(access);
            work();
            connection->flush();
        } catch (const DatabaseError& error) {
            rollbackQuietly(*connection);
            if (!error.retryable || attempt >= kAttempts) {
                pool_->release(std::move(connection));
                throw;
            }
            retry = true;
        } catch (...) {
            rollbackQuietly(*connection);
            pool_->release(std::move(connection));
            throw;
        }
        if (!retry) {
            // A commit that fails is not run again: whether the server applied it cannot be known.
            try {
                connection->commit();
            } catch (const DatabaseError& error) {
                rollbackQuietly(*connection);
                pool_->release(std::move(connection));
                throw DatabaseError(error.what());
            }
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
