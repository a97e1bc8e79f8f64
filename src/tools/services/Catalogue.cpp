// Catalogue: loads the two snapshot files once and pages them out.
#include "tools/services/Catalogue.h"

#include "tools/services/Media.h"
#include "tools/services/Request.h"
#include "tools/services/ScoreBound.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <unordered_map>
#include <vector>

namespace services {

// Rows in byId hold positions in records, so records must not be reordered, resized or replaced
// once the constructor has filled the map.
struct Catalogue::Snapshot {
    Json date;                    // null when the snapshot carries no stamp
    Json records = Json::array(); // song records in display order
    // Each song id's record index and score bound; a sync looks up every record it carries.
    std::unordered_map<std::string, std::pair<size_t, std::int64_t>> byId;
};

namespace {

// Both outputs are touched only after the text has parsed as an object, so on a failure the
// caller's defaults (a null date, an empty array) stand. The two keys are taken independently: a
// file with "date" but no "data" array gives an empty catalogue that still has a stamp.
void loadSnapshot(const std::string& path, Json& date, Json& records)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "catalogue %s not found; serving an empty catalogue\n", path.c_str());
        return;
    }
    std::ostringstream text;
    text << in.rdbuf();
    std::optional<Json> parsed = parseJson(text.str());
    if (!parsed || !parsed->is_object()) {
        std::fprintf(stderr, "catalogue %s is not a JSON object; serving an empty catalogue\n", path.c_str());
        return;
    }
    if (parsed->contains("date"))
        date = (*parsed)["date"];
    if (parsed->contains("data") && (*parsed)["data"].is_array())
        records = (*parsed)["data"];
}

// Reads the song's whole chart to work out its bound. With no media directory, no "Data", a path
// that does not resolve, or bytes maxRunScore gives no value for, the fixed bound for unknown
// charts is used, so every indexed song has one.
std::int64_t scoreBound(const Json& record, const std::string& mediaDir)
{
    if (mediaDir.empty() || !record.contains("Data"))
        return kMaxScoreUnknownChart;
    std::optional<std::filesystem::path> path = resolveMediaPath(mediaDir, textOf(record["Data"]));
    if (!path)
        return kMaxScoreUnknownChart;
    std::ifstream in(*path, std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return maxRunScore(bytes).value_or(kMaxScoreUnknownChart);
}

} // namespace

// Defined here, where Snapshot is complete; the header only declares it, and unique_ptr cannot
// delete an incomplete type.
Catalogue::~Catalogue() = default;

Catalogue::Catalogue(const std::string& dir, const std::string& mediaDir)
    : songs_(std::make_unique<Snapshot>()), adventure_(std::make_unique<Snapshot>())
{
    loadSnapshot(dir + "/data", songs_->date, songs_->records);
    loadSnapshot(dir + "/dataadventure", adventure_->date, adventure_->records);
    for (Snapshot* shot : {songs_.get(), adventure_.get()})
        for (size_t i = 0; i < shot->records.size(); ++i) {
            const Json& record = shot->records[i];
            // try_emplace keeps the first record of a repeated id. Records without an "IdMusic"
            // are still paged out by reply(), but findSong() and maxScore() cannot reach them.
            if (record.is_object() && record.contains("IdMusic"))
                shot->byId.try_emplace(textOf(record["IdMusic"]), i, scoreBound(record, mediaDir));
        }
}

const Catalogue::Snapshot& Catalogue::snapshot(SongKind kind) const
{
    return kind == SongKind::Song ? *songs_ : *adventure_;
}

Json Catalogue::reply(SongKind kind, const ApiRequest& request, int pageSize) const
{
    const Snapshot& shot = snapshot(kind);
    Json reply = Json::object();

    // The game sends back the stamp it holds as text; an equal stamp means it is up to date, and
    // the reply without "list_data" tells it to keep what it has.
    std::optional<std::string> dateLast = request.get("date_last");
    if (dateLast && !shot.date.is_null() && *dateLast == textOf(shot.date)) {
        reply["date"] = shot.date;
        return reply;
    }

    const std::int64_t total = static_cast<std::int64_t>(shot.records.size());
    // Held within the catalogue, so start + pageSize cannot overflow.
    const std::int64_t start =
        std::clamp<std::int64_t>(parseInt(request.getOr("limitStart", "0")).value_or(0), 0, total);
    // The last page is cut short: with 250 records, a start of 200 and a page size of 100, end is
    // 250, not 300. A start equal to the total gives an empty page.
    std::int64_t end = pageSize > 0 ? std::min<std::int64_t>(total, start + pageSize) : total;

    Json page = Json::array();
    for (std::int64_t i = start; i < end; ++i)
        page.push_back(shot.records[static_cast<size_t>(i)]);
    reply["list_data"] = std::move(page);
    if (!shot.date.is_null())
        reply["date"] = shot.date;
    // "limit" is the index where the next page starts, to come back as "limitStart": 250 records
    // in pages of 100 give 100, then 200, then no "limit" on the last page.
    if (end < total)
        reply["limit"] = end;
    return reply;
}

// The pointer refers into the snapshot itself, so it must not outlive this Catalogue.
const Json* Catalogue::findSong(SongKind kind, const std::string& idMusic) const
{
    const Snapshot& shot = snapshot(kind);
    auto found = shot.byId.find(idMusic);
    return found == shot.byId.end() ? nullptr : &shot.records[found->second.first];
}

std::optional<std::int64_t> Catalogue::maxScore(SongKind kind, const std::string& idMusic) const
{
    const Snapshot& shot = snapshot(kind);
    auto found = shot.byId.find(idMusic);
    if (found == shot.byId.end())
        return std::nullopt;
    return found->second.second;
}

// Counts the records as loaded, including those without an id and repeats of one, so it can exceed
// the number of songs findSong() can reach.
size_t Catalogue::size(SongKind kind) const
{
    return snapshot(kind).records.size();
}

} // namespace services
