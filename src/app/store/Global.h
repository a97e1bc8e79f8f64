// Global: what the screens share for the whole process: the two song catalogues and a few transient
// flags between screens (never saved).
#pragma once

#include "platform/json/JSONNode.h"

class Global {
public:
    // Transient flags; the one in use is "isReloadListSongs" (set by the settings screen, read and
    // cleared by the song list).
    static inline platform::JSONNode _data = platform::JSONNode::NewObject();
    // The song list's catalogue and the adventure map's catalogue; none until Stored::CopyDataFiles.
    static inline platform::JSONNode dataLoadSongs;
    static inline platform::JSONNode dataLoadSongsAdventure;
};
