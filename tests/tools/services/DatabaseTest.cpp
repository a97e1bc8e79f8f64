// Database: transactions from many threads at once on the backend the tests run on: every write
// that returned is there, a write that failed left nothing, and readers go on meanwhile.
#include "tools/services/Database.h"
#include "tools/services/ServicesHarness.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace services;
using namespace services::test;

namespace {

// All three tests ask PostgreSQL for the same name, "concurrent", so each creates a table under a
// name of its own: entries, later and ahead. With PostgreSQL the dir argument goes unused.
std::unique_ptr<Database> openTestDatabase(const std::filesystem::path& dir)
{
    if (!usesPostgres())
        return Database::open((dir / "test.sqlite").string(), 8);
    return Database::open(postgresSchema("concurrent"), 8);
}

} // namespace

TEST(ServicesDatabase, ConcurrentWritesAllLandAndAFailedOneLeavesNothing)
{
    // The process id keeps two test processes running at once out of each other's directory, and
    // the prefix differs from test to test.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("db-test-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    {
        // The inner block destroys db before remove_all deletes the directory its SQLite file
        // lives in.
        std::unique_ptr<Database> db = openTestDatabase(dir);
        db->write(
            [&] { db->execFixed("CREATE TABLE entries (writer INTEGER NOT NULL, n INTEGER NOT NULL)"); });
        // 16 writers with 60 writes each make 960 attempts; 96 of them throw and 864 must stay.
        constexpr int kWriters = 16, kEach = 60;
        std::atomic<int> refused{0}, reads{0};
        std::atomic<bool> writing{true};
        std::vector<std::thread> threads;
        // The writer number is captured by value because the loop variable changes while the
        // threads run. The rest is captured by reference, which holds because the threads are
        // joined before those locals go.
        for (int writer = 0; writer < kWriters; ++writer)
            threads.emplace_back([&, writer] {
                for (int n = 0; n < kEach; ++n) {
                    try {
                        db->write([&] {
                            db->prepare("INSERT INTO entries (writer, n) VALUES (?, ?)")
                                .bind(1, writer)
                                .bind(2, n)
                                .run();
                            // Every tenth write fails after its insert: none of it may remain.
                            if (n % 10 == 9)
                                throw DatabaseError("refused on purpose");
                        });
                    } catch (const DatabaseError&) {
                        // The catch sits inside the loop so that a refusal costs one write and the
                        // writer goes on. An exception leaving the thread function would end the
                        // whole process.
                        ++refused;
                    }
                }
            });
        std::thread reader([&] {
            while (writing) {
                db->read([&] { db->prepare("SELECT COUNT(*) FROM entries").run(); });
                ++reads;
            }
        });
        for (std::thread& thread : threads)
            thread.join();
        // The flag is cleared after the writers are joined, so reads overlap the writes, and
        // before the reader is joined, since its loop would otherwise never end.
        writing = false;
        reader.join();

        EXPECT_EQ(refused, kWriters * kEach / 10);
        EXPECT_GT(reads, 0);
        db->read([&] {
            // writer * 1000 + n gives every pair its own number because n stays below 1000: writer
            // 3 with n 7 is 3007. Both counts being 864 shows that no write is missing and none
            // landed twice.
            Statement count = db->prepare(
                "SELECT COUNT(*), COUNT(DISTINCT writer * 1000 + n) FROM entries WHERE n % 10 != 9");
            // A failed ASSERT returns from this lambda, not from the test, but it does keep the
            // columns from being read without a row.
            ASSERT_TRUE(count.step());
            EXPECT_EQ(count.columnInt(0), kWriters * kEach * 9 / 10);
            EXPECT_EQ(count.columnInt(1), kWriters * kEach * 9 / 10);
            Statement failed = db->prepare("SELECT COUNT(*) FROM entries WHERE n % 10 = 9");
            ASSERT_TRUE(failed.step());
            EXPECT_EQ(failed.columnInt(0), 0);
        });
    }
    std::filesystem::remove_all(dir);
}

TEST(ServicesDatabase, WritesRunLaterAreSeenInTheirTransactionAndTheirFailuresFailIt)
{
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("db-later-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    {
        std::unique_ptr<Database> db = openTestDatabase(dir);
        // NOT NULL on v is the rule the test breaks later to have a write refused.
        db->write([&] { db->execFixed("CREATE TABLE later (k INTEGER PRIMARY KEY, v INTEGER NOT NULL)"); });
        // An empty v is bound as NULL, which the table refuses. The statement is handed to
        // runLater, so the refusal may surface after insert has returned.
        auto insert = [&](std::int64_t k, std::optional<std::int64_t> v) {
            Statement statement = db->prepare("INSERT INTO later (k, v) VALUES (?, ?)");
            statement.bind(1, k);
            if (v)
                statement.bind(2, *v);
            else
                statement.bindNull(2);
            statement.runLater();
        };
        // COALESCE turns the NULL that SUM gives for an empty table into 0. Being a read of the
        // same table, count also makes earlier inserts of its transaction show their effect.
        auto count = [&] {
            Statement rows = db->prepare("SELECT COUNT(*), COALESCE(SUM(v), 0) FROM later");
            EXPECT_TRUE(rows.step());
            return std::pair{rows.columnInt(0), rows.columnInt(1)};
        };
        // Seen by the next statement of the same transaction, and kept when the work ends on them.
        db->write([&] {
            insert(1, 10);
            insert(2, 20);
            EXPECT_EQ(count(), (std::pair<std::int64_t, std::int64_t>{2, 30}));
            // Nothing in the work reads after this insert, so the end of the transaction has to
            // carry it out: three rows summing to 60 are expected next.
            insert(3, 30);
        });
        EXPECT_EQ(db->read(count), (std::pair<std::int64_t, std::int64_t>{3, 60}));

        // A refused write fails its transaction whether a later statement or the end of the work
        // finds it, and the writes around it go with it.
        struct Case {
            const char* what;
            bool readAfter;
        };
        for (const Case& c : {Case{"found by a later read", true}, Case{"found at the end", false}}) {
            // The exception is expected from write as a whole, because the moment at which the
            // refusal is found differs between the two cases.
            EXPECT_THROW(db->write([&] {
                insert(4, 40);
                // Keys 4 and 6 are valid by themselves; they must vanish because they share a
                // transaction with the NULL for key 5.
                insert(5, std::nullopt);
                insert(6, 60);
                if (c.readAfter)
                    count();
            }),
                         DatabaseError)
                << c.what;
            EXPECT_EQ(db->read(count), (std::pair<std::int64_t, std::int64_t>{3, 60})) << c.what;
        }
        // The connection that met the refusal serves the next transaction as usual.
        db->write([&] { insert(4, 40); });
        // Key 4 is free again only if the failed transactions left nothing, as k is the primary
        // key. The new row takes the sum from 60 to 100.
        EXPECT_EQ(db->read(count), (std::pair<std::int64_t, std::int64_t>{4, 100}));
    }
    std::filesystem::remove_all(dir);
}

TEST(ServicesDatabase, ReadsSentAheadAnswerInAnyOrderAndTheirFailuresFailTheTransaction)
{
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("db-ahead-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    {
        std::unique_ptr<Database> db = openTestDatabase(dir);
        db->write([&] { db->execFixed("CREATE TABLE ahead (k INTEGER PRIMARY KEY)"); });
        // The statement is returned by value, so the caller holds the query already sent and reads
        // its rows when it likes.
        auto sent = [&](const char* sql) {
            Statement rows = db->prepare(sql);
            rows.prefetch();
            return rows;
        };
        // Takes one step and gives the first column, or -1 when there is no row, a value none of
        // the expected results has.
        auto value = [](Statement& rows) { return rows.step() ? rows.columnInt(0) : -1; };
        db->write([&] {
            db->prepare("INSERT INTO ahead (k) VALUES (1), (2)").runLater();
            // Each sees the write before it, and they may be read in any order.
            Statement sum = sent("SELECT SUM(k) FROM ahead");
            Statement most = sent("SELECT MAX(k) FROM ahead");
            Statement count = sent("SELECT COUNT(*) FROM ahead");
            // The query sent last is read first, so an answer handed out in the order of sending
            // would show here: the sum is 3, the count 2.
            EXPECT_EQ(value(count), 2);
            EXPECT_EQ(value(sum), 3);
            EXPECT_EQ(value(most), 2);
            EXPECT_FALSE(most.step());
        });
        // In a read, beside one that is never read.
        EXPECT_EQ(db->read([&] {
            // This statement is dropped with its rows unread, and its answer must not be taken for
            // that of the sum sent after it.
            Statement unread = sent("SELECT k FROM ahead");
            Statement sum = sent("SELECT SUM(k) FROM ahead");
            return value(sum);
        }),
                  3);
        // A refusal (a value out of range on either backend) fails the transaction that reads it.
        for (Access access : {Access::Read, Access::Write})
            EXPECT_THROW(db->transaction(access,
                                         [&] {
                                             // The smallest 64-bit integer has no positive
                                             // counterpart, so abs overflows. It is written as a
                                             // subtraction because 9223372036854775808 itself does
                                             // not fit, and k * 0 ties the value to the table's
                                             // rows.
                                             Statement broken = sent(
                                                 "SELECT abs(-9223372036854775807 - 1 + k * 0) FROM ahead");
                                             Statement fine = sent("SELECT COUNT(*) FROM ahead");
                                             // The valid query is read before the broken one sent
                                             // ahead of it; the check accepts the error from
                                             // either read.
                                             value(fine);
                                             value(broken);
                                         }),
                         DatabaseError);
        // After both failures the database still answers, with the two rows it had.
        EXPECT_EQ(db->read([&] {
            Statement count = sent("SELECT COUNT(*) FROM ahead");
            return value(count);
        }),
                  2);
    }
    std::filesystem::remove_all(dir);
}
