// PostgresDatabase: the operator's backend over libpq. Statements are prepared once per connection
// under a name and run with their values as text parameters, which the server types from the query.
// A write transaction's BEGIN and the writes nothing waits on go out together with the next
// statement in one pipeline, so they cost no round trips of their own.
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

class PostgresConnection;

// One statement to send: its prepared name and its values.
struct Pending {
    std::string name;
    std::vector<std::optional<std::string>> params;
    // Where the answer goes for a statement sent ahead of its reading; none for a deferred write.
    std::shared_ptr<Result> into;
};

class PostgresStatement final : public StatementBackend {
public:
    PostgresStatement(PostgresConnection& connection, const std::string& name)
        : connection_(connection), pending_{name, {}}
    {
    }

    void bind(int index, std::int64_t value) override { slot(index) = std::to_string(value); }
    void bind(int index, std::string_view value) override { slot(index) = std::string(value); }
    void bindNull(int index) override { slot(index).reset(); }

    bool step() override;
    void runLater() override;
    void prefetch() override;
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
        if (static_cast<size_t>(index) > pending_.params.size())
            pending_.params.resize(static_cast<size_t>(index));
        return pending_.params[static_cast<size_t>(index) - 1];
    }

    PostgresConnection& connection_;
    Pending pending_;
    std::shared_ptr<Result> ahead_; // the answer of a prefetch, once the pipeline has read it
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
        return Statement(std::make_unique<PostgresStatement>(*this, found->second));
    }

    // Runs the statement and returns its result; what waits to be sent goes first, in one pipeline.
    Result execute(const Pending& statement)
    {
        if (beginPending_ || !deferred_.empty())
            return pipeline(&statement);
        std::vector<const char*> values = valuesOf(statement);
        Result result(PQexecPrepared(conn_, statement.name.c_str(), static_cast<int>(values.size()),
                                     values.data(), nullptr, nullptr, 0));
        check(result, "query");
        return result;
    }
    void defer(Pending statement) { deferred_.push_back(std::move(statement)); }

    void flush() override
    {
        if (!deferred_.empty())
            pipeline(nullptr);
    }

    void execFixed(const char* sql) override
    {
        flush();
        if (beginPending_)
            pipeline(nullptr);
        Result result(PQexec(conn_, sql));
        ExecStatusType status = result ? PQresultStatus(result.get()) : PGRES_FATAL_ERROR;
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
            fail(conn_, result.get(), "exec");
    }

    // A read runs its statements without a transaction: under the server's read-committed rule each
    // statement sees its own snapshot either way, and two round trips a request are saved. A write's
    // BEGIN waits for its first statement; one that ran none needs no COMMIT either.
    void begin(Access access) override
    {
        open_ = access == Access::Write;
        beginPending_ = open_;
        deferred_.clear();
    }
    void commit() override
    {
        flush();
        const bool ran = open_ && !beginPending_;
        open_ = beginPending_ = false;
        if (ran)
            execFixed("COMMIT");
    }
    void rollback() override
    {
        deferred_.clear();
        const bool ran = open_ && !beginPending_;
        open_ = beginPending_ = false;
        if (ran)
            execFixed("ROLLBACK");
    }
    bool healthy() override { return !broken_ && PQstatus(conn_) == CONNECTION_OK; }

private:
    static std::vector<const char*> valuesOf(const Pending& statement)
    {
        std::vector<const char*> values;
        values.reserve(statement.params.size());
        for (const std::optional<std::string>& param : statement.params)
            values.push_back(param ? param->c_str() : nullptr);
        return values;
    }

    void check(const Result& result, const char* what)
    {
        const ExecStatusType status = result ? PQresultStatus(result.get()) : PGRES_FATAL_ERROR;
        if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK)
            fail(conn_, result.get(), what);
    }

    // Sends the pending BEGIN, the deferred statements and then statement (when given) without
    // waiting between them, and reads their answers in order. The first error is thrown once the
    // pipeline has been read to its end, so the connection is left ready for the ROLLBACK.
    Result pipeline(const Pending* statement)
    {
        if (PQenterPipelineMode(conn_) != 1)
            fail(conn_, nullptr, "pipeline");
        std::vector<Pending> deferred = std::move(deferred_);
        deferred_.clear();
        const bool withBegin = std::exchange(beginPending_, false);
        size_t sent = 0;
        bool sending = true;
        // The answer of each statement sent, where it is wanted.
        std::vector<std::shared_ptr<Result>> into;
        if (withBegin) {
            sending = PQsendQueryParams(conn_, "BEGIN", 0, nullptr, nullptr, nullptr, nullptr, 0) == 1;
            sent += sending;
            into.emplace_back();
        }
        auto send = [&](const Pending& each, std::shared_ptr<Result> answer) {
            if (!sending)
                return;
            std::vector<const char*> values = valuesOf(each);
            sending = PQsendQueryPrepared(conn_, each.name.c_str(), static_cast<int>(values.size()),
                                          values.data(), nullptr, nullptr, 0) == 1;
            sent += sending;
            into.push_back(std::move(answer));
        };
        for (const Pending& each : deferred)
            send(each, each.into);
        auto last = std::make_shared<Result>();
        if (statement)
            send(*statement, last);
        if (!sending || PQpipelineSync(conn_) != 1) {
            // A link that refuses to send is left in the middle of a pipeline: the pool drops it.
            broken_ = true;
            throw DatabaseError(std::string("pipeline: ") + PQerrorMessage(conn_), true);
        }

        Result failure;
        size_t answered = 0;
        for (;;) {
            Result result(PQgetResult(conn_));
            if (!result) {
                // The end of one statement's answer; a link lost meanwhile ends the reading.
                if (PQstatus(conn_) == CONNECTION_BAD || ++answered > sent) {
                    broken_ = true;
                    fail(conn_, failure ? failure.get() : nullptr, "query");
                }
                continue;
            }
            const ExecStatusType status = PQresultStatus(result.get());
            if (status == PGRES_PIPELINE_SYNC)
                break;
            if (status == PGRES_FATAL_ERROR && !failure)
                failure = std::move(result);
            else if (answered < into.size() && into[answered] && status != PGRES_PIPELINE_ABORTED)
                *into[answered] = std::move(result);
        }
        PQexitPipelineMode(conn_);
        if (failure)
            fail(conn_, failure.get(), "query");
        if (statement)
            check(*last, "query");
        return std::move(*last);
    }

    PGconn* conn_;
    bool open_ = false;
    bool beginPending_ = false;
    bool broken_ = false;
    std::vector<Pending> deferred_;
    std::map<std::string, std::string, std::less<>> names_;
};

bool PostgresStatement::step()
{
    if (!result_ && ahead_) {
        // Sent ahead: its answer comes with the next pipeline, which this reading may have to start.
        if (!*ahead_)
            connection_.flush();
        result_ = std::move(*ahead_);
        ahead_.reset();
        if (!result_)
            throw DatabaseError("query: a statement sent ahead got no answer");
        rows_ = PQntuples(result_.get());
        row_ = -1;
    }
    if (!result_) {
        result_ = connection_.execute(pending_);
        rows_ = PQntuples(result_.get());
        row_ = -1;
    }
    return ++row_ < rows_;
}

void PostgresStatement::runLater()
{
    connection_.defer(std::move(pending_));
}

void PostgresStatement::prefetch()
{
    ahead_ = std::make_shared<Result>();
    Pending ahead = pending_;
    ahead.into = ahead_;
    connection_.defer(std::move(ahead));
}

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
