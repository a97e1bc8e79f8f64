// tambrel-tool-app: the tool's commands that run the app's own stores, downloads and web client
// (and so the engine under them), and make-chart, which needs FFmpeg and aubio. tambrel-tool starts it for
// these commands; it runs them alike when called by its own name.
#include "tools/tool/Commands.h"
#include "tools/tool/ToolMain.h"

namespace {

const tool::Command commands[] = {
    {"fetch-song", "RECORD.json [--data-dir DIR] [--timeout S]",
     "download a song's MIDI and MP3 into the cache", tool::FetchSong},
    {"api",
     "ACTION [KEY=VALUE ...] [--post KEY=VALUE ...] [--server sv1|sv2] [--timeout S] [--change-host S]"
     " [--data-dir DIR]",
     "one request to the game's web API through the configured servers; the result as JSON", tool::Api},
    {"show-save", "[DIR]", "the deciphered save files of a data folder, by role", tool::ShowSave},
    {"make-chart", "SONG [--out DIR]",
     "chart a song file (MP3, Ogg, WAV) into SONG.mid beside it or in DIR; the report as JSON",
     tool::MakeChart},
    {"chart-fit", "FILE --audio SONG [--encrypted]",
     "how the chart's landings sit on the attacks of its song (share within 35 ms)", tool::ChartFit},
};

} // namespace

int main(int argc, char** argv)
{
    return tool::RunTool(argc, argv, commands);
}
