// Migrate: the copy runs in one read transaction of the file and one write transaction of the
// server, so a copy that fails part way leaves the server as it was.
#include "tools/services/Migrate.h"

#include "tools/services/Database.h"
#include "tools/services/Passwords.h"
#include "tools/services/RankCounts.h"
#include "tools/services/Schema.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>

namespace services {

namespace {

// Copies each table of an SQLite file into PostgreSQL as text values and proves the copy by
// reading it back. runMigrate parses the command line and prints the outcome; migrateDatabase does
// the work, with readRows feeding rows to both a Checksum and a batch that insertRows writes. The
// same readRows and Checksum then run over the target, so both sides are measured alike. A
// mismatch is thrown from inside the write transaction, while the per-table figures stay in the
// MigrateResult for printing.
constexpr size_t kRowsPerInsert = 200;

using Row = std::vector<std::optional<std::string>>;

// PostgreSQL folds unquoted names to lower case and refuses reserved words, so names taken from
// the file go into the SQL in double quotes.
std::string quoted(const std::string& name)
{
    return "\"" + name + "\"";
}

// Adds each row's digest, so the sum does not depend on the order the rows are read in.
struct Checksum {
    // Wraps modulo 2^64, which keeps addition independent of order; a repeated row still changes
    // the sum, where XOR would cancel a pair.
    unsigned long long sum = 0;
    // Each value is written with its length and a null as N, so different rows cannot run together
    // into the same text: ("ab", null) gives "V2:abN", ("a", "b") gives "V1:aV1:b", and an empty
    // string gives "V0:". The first 16 hex digits of the digest are 64 bits, exactly what the sum
    // holds.
    void add(const Row& row)
    {
        std::string text;
        for (const std::optional<std::string>& value : row)
            text += value ? "V" + std::to_string(value->size()) + ":" + *value : std::string("N");
        sum += std::strtoull(sha256Hex(text).substr(0, 16).c_str(), nullptr, 16);
    }
    std::string hex() const
    {
        char out[17];
        std::snprintf(out, sizeof out, "%016llx", sum);
        return out;
    }
};

// The rows of a table, columns in the given order, values as text.
template <typename Each>
void readRows(Database& db, const std::string& table, const std::vector<std::string>& columns, Each each)
{
    std::string list;
    for (const std::string& column : columns)
        list += (list.empty() ? "" : ", ") + quoted(column);
    Statement rows = db.prepare("SELECT " + list + " FROM " + quoted(table));
    // One Row is reused for the whole result, so a callback that keeps a row must copy it, as the
    // batch's push_back does.
    Row row(columns.size());
    while (rows.step()) {
        for (size_t i = 0; i < columns.size(); ++i)
            row[i] = rows.columnIsNull(static_cast<int>(i))
                         ? std::nullopt
                         : std::optional(rows.columnText(static_cast<int>(i)));
        each(row);
    }
}

// Writes all the rows with one statement: two columns and three rows give "(?, ?), (?, ?), (?,
// ?)", and index runs on from 1 to 6 across the rows. An empty batch returns early because VALUES
// with nothing after it is not valid SQL.
void insertRows(Database& db, const std::string& table, const std::vector<std::string>& columns,
                const std::vector<Row>& rows)
{
    if (rows.empty())
        return;
    std::string list, one;
    for (const std::string& column : columns) {
        list += (list.empty() ? "" : ", ") + quoted(column);
        one += one.empty() ? "?" : ", ?";
    }
    std::string sql = "INSERT INTO " + quoted(table) + " (" + list + ") VALUES ";
    for (size_t i = 0; i < rows.size(); ++i)
        sql += (i ? ", (" : "(") + one + ")";
    Statement insert = db.prepare(sql);
    int index = 1;
    for (const Row& row : rows)
        for (const std::optional<std::string>& value : row) {
            if (value)
                insert.bind(index++, *value);
            else
                insert.bindNull(index++);
        }
    insert.run();
}

} // namespace

bool MigrateResult::ok() const
{
    if (!error.empty())
        return false;
    for (const TableCopy& table : tables)
        if (!table.same())
            return false;
    return true;
}

MigrateResult migrateDatabase(const std::string& from, const std::string& to)
{
    MigrateResult result;
    if (!std::filesystem::is_regular_file(from)) {
        result.error = "no SQLite file at " + from;
        return result;
    }
    if (!IsPostgresAddress(to)) {
        result.error = "--to takes a postgresql:// address";
        return result;
    }
    try {
        std::unique_ptr<Database> target = Database::open(to, 1);
        std::unique_ptr<Database> source = Database::open(from, 1);
        // The copy only inserts and creates no table itself, so the schema has to be in place
        // first.
        createSchema(*target);
        source->read([&] {
            target->write([&] {
                {
                    Statement players = target->prepare("SELECT COUNT(*) FROM users");
                    if (players.step() && players.columnInt(0) > 0) {
                        result.error = "the target database already holds players; migrate into an empty one";
                        return;
                    }
                }
                // Players first: every other table refers to them.
                std::vector<std::string> tables = {"users"};
                {
                    // Names starting with sqlite_ are SQLite's own bookkeeping, such as
                    // sqlite_sequence, and have no counterpart in PostgreSQL.
                    Statement list = source->prepare("SELECT name FROM sqlite_master WHERE type = 'table' "
                                                     "AND name NOT LIKE 'sqlite_%' ORDER BY rowid");
                    while (list.step())
                        if (list.columnText(0) != "users")
                            tables.push_back(list.columnText(0));
                }
                for (const std::string& table : tables) {
                    std::vector<std::string> columns;
                    {
                        Statement info = source->prepare("SELECT name FROM pragma_table_info(?)");
                        info.bind(1, table);
                        while (info.step())
                            columns.push_back(info.columnText(0));
                    }
                    TableCopy copy{table};
                    Checksum sent, arrived;
                    std::vector<Row> batch;
                    readRows(*source, table, columns, [&](const Row& row) {
                        sent.add(row);
                        ++copy.sourceRows;
                        batch.push_back(row);
                        if (batch.size() == kRowsPerInsert) {
                            insertRows(*target, table, columns, batch);
                            batch.clear();
                        }
                    });
                    // Writes what the last full batch left over: 450 rows go as 200, 200 and 50.
                    // With a multiple of 200, or an empty table, the batch is empty here.
                    insertRows(*target, table, columns, batch);
                    // Read inside the same write transaction, which sees its own uncommitted rows,
                    // so the comparison comes before anything is final.
                    readRows(*target, table, columns, [&](const Row& row) {
                        arrived.add(row);
                        ++copy.targetRows;
                    });
                    copy.sourceChecksum = sent.hex();
                    copy.targetChecksum = arrived.hex();
                    // Inserting explicit ids does not move a serial column's sequence, so the next
                    // new row would collide with a copied id. With a highest id of 41 the sequence
                    // is set to 42, and false makes 42 itself the next id handed out; an empty
                    // table starts at 1.
                    if (std::find(columns.begin(), columns.end(), "id") != columns.end())
                        // New rows take ids after the copied ones.
                        target
                            ->prepare("SELECT setval(pg_get_serial_sequence(?, 'id'), (SELECT "
                                      "COALESCE(MAX(id), 0) + 1 FROM " +
                                      quoted(table) + "), false)")
                            .bind(1, table)
                            .run();
                    result.tables.push_back(std::move(copy));
                }
                // A file from before the rank counts had none to copy.
                RankCounts(*target).buildIfMissing();
                // Thrown rather than returned, because a normal return would let the write
                // transaction commit a copy that differs.
                if (!result.ok())
                    throw DatabaseError("the copy differs from the file");
            });
        });
    } catch (const DatabaseError& error) {
        if (result.error.empty())
            result.error = error.what();
    }
    return result;
}

int runMigrate(const std::vector<std::string>& args)
{
    std::string from, to;
    // Takes the arguments in flag and value pairs, in either order. An unknown flag clears both
    // values and ends the loop, which leads to the usage text below, as does giving --from twice,
    // since --to is then empty.
    for (size_t i = 0; i + 1 < args.size(); i += 2) {
        if (args[i] == "--from")
            from = args[i + 1];
        else if (args[i] == "--to")
            to = args[i + 1];
        else
            from.clear(), to.clear(), i = args.size();
    }
    if (from.empty() || to.empty() || args.size() != 4) {
        std::fprintf(stderr, "usage: tambrel-services migrate --from FILE.sqlite --to postgresql://...\n");
        return 2;
    }
    MigrateResult result = migrateDatabase(from, to);
    // Printed on failure too, so the table that differs can be seen above the error message.
    for (const TableCopy& table : result.tables)
        std::printf("%-14s %10lld rows -> %10lld rows  checksum %s -> %s  %s\n", table.table.c_str(),
                    table.sourceRows, table.targetRows, table.sourceChecksum.c_str(),
                    table.targetChecksum.c_str(), table.same() ? "same" : "DIFFERENT");
    // A differing table always sets the error by way of the exception, so an empty error is enough
    // to claim that everything matches.
    if (!result.error.empty())
        std::fprintf(stderr, "tambrel-services migrate: %s\n", result.error.c_str());
    else
        std::printf("copied %zu tables; every count and checksum matches\n", result.tables.size());
    return result.ok() ? 0 : 1;
}

} // namespace services
