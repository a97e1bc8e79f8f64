// Database: the services' storage behind one interface, with a small table of backends (SQLite for
// a file or memory, PostgreSQL for an operator's server). Every value reaches SQL as a bound
// parameter of a prepared statement; only fixed schema text is executed directly.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>

namespace services {

struct DatabaseError : std::runtime_error {
    // retryable: the transaction lost a race (a deadlock, a serialisation failure, a busy file)
    // and may simply be run again.
    explicit DatabaseError(const std::string& what, bool retryable = false)
        : std::runtime_error(what), retryable(retryable)
    {
    }
    bool retryable;
};

// What a backend does for one prepared statement. SQL is written with "?" placeholders and the
// portable subset both backends speak (ON CONFLICT upserts, RETURNING, CASE in place of MAX(a, b)).
class StatementBackend {
public:
    virtual ~StatementBackend() = default;
    // Parameters count from 1.
    virtual void bind(int index, std::int64_t value) = 0;
    virtual void bind(int index, std::string_view value) = 0;
    virtual void bindNull(int index) = 0;
    virtual bool step() = 0;
    // Runs a statement whose rows are not read. A backend over a network may send it along with
    // the next statement instead of waiting for its answer; its error then surfaces there, or when
    // the transaction's work ends, and fails the transaction all the same.
    virtual void runLater()
    {
        while (step()) {
        }
    }
    // Sends a statement whose rows are read later; a backend over a network sends it along with the
    // next statement, so two reads cost one round trip. It runs somewhere between this call and its
    // first step(), so nothing in between may change what it reads.
    virtual void prefetch() {}
    virtual std::int64_t columnInt(int column) const = 0;
    virtual std::string columnText(int column) const = 0;
    virtual bool columnIsNull(int column) const = 0;
};

class Statement {
public:
    explicit Statement(std::unique_ptr<StatementBackend> backend) : backend_(std::move(backend)) {}

    Statement& bind(int index, std::int64_t value)
    {
        backend_->bind(index, value);
        return *this;
    }
    Statement& bind(int index, std::string_view value)
    {
        backend_->bind(index, value);
        return *this;
    }
    Statement& bind(int index, const char* value) { return bind(index, std::string_view(value)); }
    Statement& bind(int index, const std::string& value) { return bind(index, std::string_view(value)); }
    Statement& bindNull(int index)
    {
        backend_->bindNull(index);
        return *this;
    }

    // Advances to the next row; false when the statement is done.
    bool step() { return backend_->step(); }
    // Runs a statement whose rows are not read.
    void run()
    {
        while (step()) {
        }
    }
    // The same for a write nothing in the transaction waits on: PostgreSQL sends it with the next
    // statement, one round trip for both. Its error fails the transaction a little later.
    void runLater() { backend_->runLater(); }
    // Sends a read ahead whose rows step() reads later: PostgreSQL sends it with the next statement.
    // It runs somewhere between here and its first step(): write nothing it reads in between.
    Statement& prefetch()
    {
        backend_->prefetch();
        return *this;
    }

    std::int64_t columnInt(int column) const { return backend_->columnInt(column); }
    std::string columnText(int column) const { return backend_->columnText(column); }
    bool columnIsNull(int column) const { return backend_->columnIsNull(column); }

private:
    std::unique_ptr<StatementBackend> backend_;
};

enum class Access { Read, Write };

// One session with the database; used by one thread at a time.
class Connection {
public:
    virtual ~Connection() = default;
    virtual Statement prepare(std::string_view sql) = 0;
    // Executes fixed SQL text (schema, transaction control); never call it with outside values.
    virtual void execFixed(const char* sql) = 0;
    // Opens a transaction; a single-writer store takes its write lock at once for Access::Write.
    virtual void begin(Access access) = 0;
    // Sends what runLater() deferred and waits for its answers; called when the work of a
    // transaction is done, before its commit, so a deferred write that lost a race is run again.
    virtual void flush() {}
    virtual void commit() { execFixed("COMMIT"); }
    virtual void rollback() { execFixed("ROLLBACK"); }
    // False once the link to the server is lost; the pool then opens a new one.
    virtual bool healthy() = 0;
};

class Database {
public:
    // A backend opens connections to the place its name accepts.
    struct Backend {
        const char* name;
        bool (*accepts)(std::string_view where);
        std::unique_ptr<Connection> (*connect)(const std::string& where);
        // How many connections may be open at once; writers are serialised for a single-writer store.
        size_t (*poolSize)(const std::string& where, size_t wanted);
        bool singleWriter;
    };

    // "postgresql://…" or "postgres://…" opens PostgreSQL; anything else is an SQLite file path, or
    // ":memory:". Throws DatabaseError when the first connection cannot be made.
    static std::unique_ptr<Database> open(const std::string& where, size_t connections = 16);
    ~Database();

    const char* backendName() const { return backend_.name; }

    // Runs work inside one transaction on a pooled connection, committed when work returns and
    // rolled back when it throws. A transaction that lost a race is run again, so work must have no
    // effect outside the database before it returns. Inside work, prepare() and execFixed() use this
    // transaction; a nested call joins it.
    void transaction(Access access, const std::function<void()>& work);
    template <typename Work> auto read(Work work) { return withResult(Access::Read, work); }
    template <typename Work> auto write(Work work) { return withResult(Access::Write, work); }

    // The statement runs in the calling thread's transaction; throws when there is none.
    Statement prepare(std::string_view sql);
    void execFixed(const char* sql);

private:
    struct Pool;
    Database(const Backend& backend, std::string where, size_t connections);
    void writeInGroup(const std::function<void()>& work);

    template <typename Work> auto withResult(Access access, Work& work)
    {
        using Result = decltype(work());
        if constexpr (std::is_void_v<Result>) {
            transaction(access, work);
        } else {
            std::optional<Result> result;
            transaction(access, [&] { result = work(); });
            return std::move(*result);
        }
    }

    const Backend& backend_;
    std::unique_ptr<Pool> pool_;
};

// The backends, in the order open() asks them.
std::unique_ptr<Connection> ConnectSqlite(const std::string& where);
std::unique_ptr<Connection> ConnectPostgres(const std::string& where);
bool IsPostgresAddress(std::string_view where);

} // namespace services
