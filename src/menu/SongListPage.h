// SongListPage: the "songs" tab until the song list screen replaces it: one row per catalogue song
// and adventure level; a tap plays it.
#pragma once

namespace platform {
class Transform;
}

void BuildSongListPage(platform::Transform* page);
