// Schema: the tables of the services' SQLite file (accounts, sessions, progress, scores, clicks).
#pragma once

namespace services {

class Database;

// Creates whatever tables are missing; an existing file keeps its data.
void createSchema(Database& db);

} // namespace services
