// PostgresDatabase: the operator's backend over libpq. Statements are prepared once per connection
// under a name and run with their values as text parameters, which the server types from the query.
#include "tools/services/Database.h"

#include <libpq-fe.h>

#include <cstdlib>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace services {

namespace {

// SQLSTATEs of a transaction that lost a race with another: run it again. A unique violation is
// one too (two sign-ups of one name at once); the second run finds the first's row.
bool isRetryable(const char* state)
{
    if (!state)
        return false;
    const std::string_view code(state);
    return code == "40001" || code == "40P01" || code == "23505";
}

// "?" placeholders become "$1", "$2", …; text inside quotes is left alone.
std::string numberPlaceholders(std::string_view sql)
{
    std::string out;
    out.reserve(sql.size() + 16);
    int next = 1;
    bool quoted = false;
    for (char c : sql) {
        if (c == '\'')
            quoted = !quoted;
        if (c == '?' && !quoted)
            out += "$" + std::to_string(next++);
        else
            out += c;
    }
    return out;
}

struct ResultDeleter {
    void operator()(PGresult* result) const { PQclear(result); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

[[noreturn]] void fail(PGconn* conn, const PGresult* result, const char* what)
{
    const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    std::string message = result ? PQresultErrorMessage(result) : PQerrorMessage(conn);
    while (!message.empty() && (message.back() == '\n' || message.back() == ' '))
        message.pop_back();
    // A link lost before the commit took the transaction with it: it may run again on a new one.
    const bool lost = PQstatus(conn) == CONNECTION_BAD;
    throw DatabaseError(std::string(what) + ": " + message, lost || isRetryable(state));
}

class PostgresStatement final : public StatementBackend {
public:
    PostgresStatement(PGconn* conn, const std::string& name) : conn_(conn), name_(name) {}

    void bind(int index, std::int64_t value) override { slot(index) = std::to_string(value); }
    void bind(int index, std::string_view value) override { slot(index) = std::string(value); }
    void bindNull(int index) override { slot(index).reset(); }

    bool step() override
    {
        if (!result_) {
            std::vector<const char*> values;
            for (const std::optional<std::string>& param : params_)
                values.push_back(param ? param->c_str() : nullptr);
            result_.reset(PQexecPrepared(conn_, name_.c_str(), static_cast<int>(values.size()), values.data(),
                                         nullptr, nullptr, 0));
            ExecStatusType status = result_ ? PQresultStatus(result_.get()) : PGRES_FATAL_ERROR;
            if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK)
                fail(conn_, result_.get(), "query");
            rows_ = PQntuples(result_.get());
            row_ = -1;
        }
        return ++row_ < rows_;
    }
    std::int64_t columnInt(int column) const override
    {
        return std::strtoll(PQgetvalue(result_.get(), row_, column), nullptr, 10);
    }
    std::string columnText(int column) const override
    {
        return std::string(PQgetvalue(result_.get(), row_, column),
                           static_cast<size_t>(PQgetlength(result_.get(), row_, column)));
    }
    bool columnIsNull(int column) const override { return PQgetisnull(result_.get(), row_, column) != 0; }

private:
    std::optional<std::string>& slot(int index)
    {
        if (index < 1)
            throw DatabaseError("bind: parameters count from 1");
        if (static_cast<size_t>(index) > params_.size())
            params_.resize(static_cast<size_t>(index));
        return params_[static_cast<size_t>(index) - 1];
    }

    PGconn* conn_;
    const std::string& name_;
    std::vector<std::optional<std::string>> params_;
    Result result_;
    int rows_ = 0;
    int row_ = -1;
};

class PostgresConnection final : public Connection {
public:
    explicit PostgresConnection(const std::string& url) : conn_(PQconnectdb(url.c_str()))
    {
        if (!conn_ || PQstatus(conn_) != CONNECTION_OK) {
            std::string message = conn_ ? PQerrorMessage(conn_) : "out of memory";
            while (!message.empty() && message.back() == '\n')
                message.pop_back();
            PQfinish(conn_);
            throw DatabaseError("cannot connect to PostgreSQL: " + message);
        }
        execFixed("SET client_min_messages = warning");
    }
    ~PostgresConnection() override { PQfinish(conn_); }

    Statement prepare(std::string_view sql) override
    {
        auto found = names_.find(sql);
        if (found == names_.end()) {
            std::string name = "s" + std::to_string(names_.size() + 1);
            Result prepared(PQprepare(conn_, name.c_str(), numberPlaceholders(sql).c_str(), 0, nullptr));
            if (!prepared || PQresultStatus(prepared.get()) != PGRES_COMMAND_OK)
                fail(conn_, prepared.get(), "prepare");
            found = names_.emplace(std::string(sql), std::move(name)).first;
        }
        return Statement(std::make_unique<PostgresStatement>(conn_, found->second));
    }

    void execFixed(const char* sql) override
    {
        Result result(PQexec(conn_, sql));
        ExecStatusType status = result ? PQresultStatus(result.get()) : PGRES_FATAL_ERROR;
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
            fail(conn_, result.get(), "exec");
    }

    // A read runs its statements without a transaction: under the server's read-committed rule each
    // statement sees its own snapshot either way, and two round trips a request are saved.
    void begin(Access access) override
    {
        open_ = access == Access::Write;
        if (open_)
            execFixed("BEGIN");
    }
    void commit() override
    {
        if (std::exchange(open_, false))
            execFixed("COMMIT");
    }
    void rollback() override
    {
        if (std::exchange(open_, false))
            execFixed("ROLLBACK");
    }
    bool healthy() override { return PQstatus(conn_) == CONNECTION_OK; }

private:
    PGconn* conn_;
    bool open_ = false;
    std::map<std::string, std::string, std::less<>> names_;
};

} // namespace

bool IsPostgresAddress(std::string_view where)
{
    return where.rfind("postgresql://", 0) == 0 || where.rfind("postgres://", 0) == 0;
}

std::unique_ptr<Connection> ConnectPostgres(const std::string& where)
{
    return std::make_unique<PostgresConnection>(where);
}

} // namespace services
