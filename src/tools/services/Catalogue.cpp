// Catalogue: loads the two snapshot files once and pages them out.
#include "tools/services/Catalogue.h"

#include "tools/services/Request.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace services {

struct Catalogue::Snapshot {
    Json date;                    // null when the snapshot carries no stamp
    Json records = Json::array(); // song records in display order
};

namespace {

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

} // namespace

Catalogue::Catalogue() : songs_(std::make_unique<Snapshot>()), adventure_(std::make_unique<Snapshot>()) {}
Catalogue::~Catalogue() = default;

void Catalogue::load(const std::string& dir)
{
    *songs_ = {};
    *adventure_ = {};
    loadSnapshot(dir + "/data", songs_->date, songs_->records);
    loadSnapshot(dir + "/dataadventure", adventure_->date, adventure_->records);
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
    std::int64_t end = pageSize > 0 ? std::min<std::int64_t>(total, start + pageSize) : total;

    Json page = Json::array();
    for (std::int64_t i = start; i < end; ++i)
        page.push_back(shot.records[static_cast<size_t>(i)]);
    reply["list_data"] = std::move(page);
    if (!shot.date.is_null())
        reply["date"] = shot.date;
    if (end < total)
        reply["limit"] = end;
    return reply;
}

const Json* Catalogue::findSong(SongKind kind, const std::string& idMusic) const
{
    for (const Json& record : snapshot(kind).records)
        if (record.is_object() && record.contains("IdMusic") && textOf(record["IdMusic"]) == idMusic)
            return &record;
    return nullptr;
}

size_t Catalogue::size(SongKind kind) const
{
    return snapshot(kind).records.size();
}

} // namespace services
