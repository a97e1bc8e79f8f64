// Catalogue: the song and adventure catalogue snapshots served to the song list and the
// adventure map, with "date" stamps, "limitStart"/"limit" paging and the unchanged reply.
#pragma once

#include "tools/services/Json.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace services {

struct ApiRequest;

enum class SongKind { Song, Adventure };

class Catalogue {
public:
    // Reads DIR/data and DIR/dataadventure. A missing or unreadable file leaves that catalogue
    // empty (and says so on stderr); the services still start. Each song's score bound comes from
    // its chart ("Data") under mediaDir when it is there.
    Catalogue(const std::string& dir, const std::string& mediaDir);
    ~Catalogue();

    // The reply to "get_list_songs" / "get_songs_adventure". pageSize 0 sends the whole
    // catalogue in one page, which is what the game follows (it never asks for a second page).
    Json reply(SongKind kind, const ApiRequest& request, int pageSize) const;

    // The catalogue record of a song, or nullptr.
    const Json* findSong(SongKind kind, const std::string& idMusic) const;
    // The most one run of the song can score, or none when the catalogue has no such song.
    std::optional<std::int64_t> maxScore(SongKind kind, const std::string& idMusic) const;
    size_t size(SongKind kind) const;

private:
    struct Snapshot;
    const Snapshot& snapshot(SongKind kind) const;
    std::unique_ptr<Snapshot> songs_;
    std::unique_ptr<Snapshot> adventure_;
};

} // namespace services
