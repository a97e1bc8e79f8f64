// Schema: the tables of the services' SQLite file (accounts, sessions, progress, scores, clicks).
#pragma once

namespace services {

class Database;

// Creates whatever tables are missing; an existing file keeps its data.
void createSchema(Database& db);
// In a write transaction: waits while another instance sets the same database up (its tables, its
// demo players), so instances started together do it once. SQLite's one writer needs no more.
void holdSetUpLock(Database& db);

} // namespace services
