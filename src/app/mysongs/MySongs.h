// MySongs: the player's own songs. Audio files in the "my-songs" folder of the data folder (and
// files dropped onto the window, copied there) are charted on the worker thread; each chart goes
// into the song cache enciphered like a downloaded one, under a name made from the file's content,
// so a song is charted once whatever its file is called. A charted song is a song record like a
// catalogue one, with its own progress store under the id "my-" + the content's MD5.
#pragma once

#include "Library/Md5.h"
#include "app/mysongs/ChartWorker.h"
#include "platform/json/JSONNode.h"

#include <cstdint>
#include <string>
#include <vector>

class MySongs {
public:
    // Catalogue ids are the server's numbers; this prefix and a 32-digit digest can never be one.
    static constexpr const char* kIdPrefix = "my-";
    // The progress of the player's songs, apart from the catalogue's: it is never sent to the server
    // nor replaced by it at sign-in or cleared at sign-out, since the server knows none of these songs.
    static inline const std::string filenameDataLevel = Library::Md5::Hash("mysongslevel.dat");
    static inline const std::string filenameIndex = Library::Md5::Hash("mysongs.dat");
    static inline platform::JSONNode _data = platform::JSONNode::NewArray();
    static inline bool isLoad = false;

    struct Entry {
        enum class State { Waiting, Charting, Charted, Failed };
        std::string file; // name in the folder
        std::string path;
        uintmax_t size = 0;
        int64_t time = 0; // last write, as the file system counts it
        // Last change of the file's inode, in ns: a copy that keeps the old write time still moves it.
        int64_t change = 0;
        std::string hash; // MD5 of the content, once known
        State state = State::Waiting;
        float progress = 0;   // 0..1 while charting
        std::string errorKey; // language key of the failure
        // The share of the chart's landings on an attack of the song: under Charting's
        // MinimumOnsetFit the row says the beat may be off.
        double onsetFit = 1;
        std::string IdMusic() const { return hash.empty() ? "" : kIdPrefix + hash; }
    };

    static std::string Folder();
    static bool IsMySong(const std::string& IdMusic);
    // MP3, Ogg and WAV by their extension, in any letter case.
    static bool IsSupported(const std::string& fileName);

    // Reads the folder (creating it): new and changed files are queued for charting, files already
    // charted (by content) are ready at once, unsupported files are ignored, removed files go.
    static void Scan();
    // A dropped file: copied into the folder (under a free name unless the same content is already
    // there), then charted. False, with a toast, for a file that is no MP3, Ogg or WAV.
    static bool AddFile(const std::string& path);
    // The folder name of the last file dropped, until the song list has shown it to the player.
    static inline std::string dropped;
    // Applies what the worker reported. Main thread, each frame (the persistent host calls it).
    static void Update();
    // Cancels the chart in progress and joins the worker (the host does it when the app ends); the
    // next scan reads the index from its file again.
    static void Shutdown();

    // The folder's songs sorted by name; a second file with content already listed is left out.
    static std::vector<Entry> Entries();
    // Changes whenever an entry is added, removed or changes state (not on progress).
    static int Version() { return version; }
    // The song record of a charted entry, as the game plays it; none for any other.
    static platform::JSONNode Record(const Entry& entry);
    // The charted songs as a catalogue ({"data": [records]}), for the progress rules.
    static platform::JSONNode Catalogue();
    static platform::JSONNode getDataSong(const std::string& IdMusic);

    // Tests chart with a charter of their own; an empty one restores the charting library.
    static void SetCharter(ChartWorker::Charter charter);
    // How long one read of a song file may take before the song fails (tests shorten it).
    static void SetReadDeadline(std::chrono::milliseconds readDeadline);
    // The worker has nothing left to do or to hand over.
    static bool Idle();
    // What the worker reported that the main thread has not applied yet.
    static size_t Undrained();

private:
    static inline int version = 0;
};
