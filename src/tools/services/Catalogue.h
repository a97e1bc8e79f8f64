// Catalogue: the song and adventure catalogue snapshots served to the song list and the
// adventure map, with "date" stamps, "limitStart"/"limit" paging and the unchanged reply.
#pragma once

#include "tools/services/Json.h"

#include <memory>
#include <string>

namespace services {

struct ApiRequest;

enum class SongKind { Song, Adventure };

class Catalogue {
public:
    Catalogue();
    ~Catalogue();

    // Reads DIR/data and DIR/dataadventure. A missing or unreadable file leaves that catalogue
    // empty (and says so on stderr); the services still start.
    void load(const std::string& dir);

    // The reply to "get_list_songs" / "get_songs_adventure". pageSize 0 sends the whole
    // catalogue in one page, which is what the game follows (it never asks for a second page).
    Json reply(SongKind kind, const ApiRequest& request, int pageSize) const;

    // The catalogue record of a song, or nullptr.
    const Json* findSong(SongKind kind, const std::string& idMusic) const;
    size_t size(SongKind kind) const;

private:
    struct Snapshot;
    const Snapshot& snapshot(SongKind kind) const;
    std::unique_ptr<Snapshot> songs_;
    std::unique_ptr<Snapshot> adventure_;
};

} // namespace services
