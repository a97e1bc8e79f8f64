// Migrate: copies the services' SQLite file into a PostgreSQL database, table by table from one
// snapshot of the file (the services may keep running on it), and compares the two afterwards.
#pragma once

#include <string>
#include <vector>

namespace services {

struct TableCopy {
    std::string table;
    long long sourceRows = 0;
    long long targetRows = 0;
    std::string sourceChecksum; // over every row, whatever their order
    std::string targetChecksum;
    bool same() const { return sourceRows == targetRows && sourceChecksum == targetChecksum; }
};

struct MigrateResult {
    std::string error; // empty when the copy was made and compared
    std::vector<TableCopy> tables;
    bool ok() const;
};

// from: an SQLite file; to: a postgresql:// address whose database holds no players yet.
MigrateResult migrateDatabase(const std::string& from, const std::string& to);

// The command line "migrate --from FILE --to ADDRESS": prints one line a table; 0 when every table
// arrived whole, 1 otherwise, 2 for a bad command line.
int runMigrate(const std::vector<std::string>& args);

} // namespace services
