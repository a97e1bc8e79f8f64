// What a hostile client's bodies cost the services: a JSON object of many keys read the ordered
// way and the unordered, bounded way (a 1.6 MB body of 150,000 keys is refused in one pass), and a
// sign-in sync of 10,000 progress records merged into an account.
#include "tools/services/Catalogue.h"
#include "tools/services/Database.h"
#include "tools/services/Json.h"
#include "tools/services/Schema.h"
#include "tools/services/Scores.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

std::string manyKeys(int keys)
{
    std::string text = R"({"UserName":"many","Pwd":"pw","type":"signup")";
    for (int i = 0; i < keys; ++i)
        text += ",\"" + std::to_string(i) + "\":1";
    return text + "}";
}

void BM_OrderedParseOfManyKeys(benchmark::State& state)
{
    const std::string text = manyKeys(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(services::Json::parse(text));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_OrderedParseOfManyKeys)->Arg(5000)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);

void BM_UnorderedParseOfManyKeys(benchmark::State& state)
{
    const std::string text = manyKeys(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(services::parseClientJson(text, {SIZE_MAX, SIZE_MAX}));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_UnorderedParseOfManyKeys)->Arg(5000)->Arg(20000)->Arg(150000)->Unit(benchmark::kMillisecond);

// The services' own reading of a client's account record: refused after one pass over the text.
void BM_BoundedRefusalOf150000Keys(benchmark::State& state)
{
    const std::string text = manyKeys(150000);
    for (auto _ : state)
        benchmark::DoNotOptimize(services::parseClientJson(text, {1000, 64}));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_BoundedRefusalOf150000Keys)->Unit(benchmark::kMillisecond);

// A catalogue of songs and one account, in an SQLite file as the services keep it.
struct Account {
    int songs;
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("tambrel-bench-sync-" + std::to_string(getpid()));
    std::string songsDir = (std::filesystem::create_directories(dir), writeCatalogue(dir, songs));
    services::Catalogue catalogue{songsDir, ""};
    // TAMBREL_SYNC_DATABASE names an empty PostgreSQL database to measure instead of the SQLite file.
    std::unique_ptr<services::Database> db = services::Database::open(
        std::getenv("TAMBREL_SYNC_DATABASE") ? std::string(std::getenv("TAMBREL_SYNC_DATABASE"))
                                             : (dir / "db.sqlite").string());
    std::unique_ptr<services::Scores> scores;
    int players = 0;

    static std::string writeCatalogue(const std::filesystem::path& dir, int songs)
    {
        std::ofstream data(dir / "data");
        data << R"({"data": [)";
        for (int song = 1; song <= songs; ++song)
            data << (song > 1 ? "," : "") << R"({"IdMusic": ")" << song << R"("})";
        data << "]}";
        return dir.string();
    }

    explicit Account(int songs) : songs(songs)
    {
        services::createSchema(*db);
        scores = std::make_unique<services::Scores>(*db, catalogue, 20);
    }

    // A player who has synced nothing yet, so every sync measured writes all it brings.
    std::int64_t newPlayer()
    {
        std::int64_t id = 0;
        db->write([&] {
            services::Statement insert =
                db->prepare("INSERT INTO users (full_name, device_id) VALUES (?, 'bench') RETURNING id");
            insert.bind(1, "syncer-" + std::to_string(++players));
            insert.step();
            id = insert.columnInt(0);
            insert.run();
        });
        return id;
    }
    ~Account() { std::filesystem::remove_all(dir); }
};

// The argument is the catalogue's size: every song of it gets a record, the rest repeat them.
// Each sync is a new player's, so each writes its records and raises every song's ranking.
void BM_SyncOfTenThousandRecords(benchmark::State& state)
{
    const int songs = static_cast<int>(state.range(0));
    Account account(songs);
    services::Json records = services::Json::array();
    for (int i = 0; i < 10000; ++i)
        records.push_back({{"IdMusic", std::to_string(i % songs + 1)},
                           {"IsUnlock", 1},
                           {"IsPlay", i},
                           {"star", i % 4},
                           {"score", i},
                           {"scorecomplete", i},
                           {"level", 1}});
    const std::string text = services::dumpJson(records);
    for (auto _ : state) {
        state.PauseTiming();
        const std::int64_t player = account.newPlayer();
        state.ResumeTiming();
        // As a sign-in reads it: the form field's text parsed, then merged in one transaction.
        std::optional<services::ClientJson> parsed = services::parseClientJson(text);
        account.db->write([&] { account.scores->mergeProgress(player, services::SongKind::Song, *parsed); });
    }
}
BENCHMARK(BM_SyncOfTenThousandRecords)->Arg(60)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace
