// tambrel-tool: the operator's command line. Each command lives in its own file (Commands.h). The
// MIDI, cipher and digest commands run here, on the MIDI and crypto half of Library alone, so the
// tool starts without the engine; fetch-song, api and show-save need the app's stores and web
// client, and make-chart the audio decoder and analyser; they run in tambrel-tool-app (AppToolMain.cpp),
// which this binary starts for them.
#include "tools/tool/Commands.h"
#include "tools/tool/ToolMain.h"

namespace {

const tool::Command commands[] = {
    {"midi-dump", "FILE", "the tracks and events of a MIDI file", tool::MidiDump},
    {"chart", "FILE [--encrypted]", "the note chart built from a MIDI file", tool::Chart},
    {"check-chart",
     "FILE [--encrypted] [--speed S] [--pool N] [--limit L] [--audio SONG] [--runs N [--jobs J]]",
     "whether a chart makes a course; with --audio, how its landings sit on the song's attacks; with "
     "--runs, how many of N seeded autoplay runs complete",
     tool::CheckChart},
    {"encrypt", "--in FILE --out FILE [--key TEXT]", "encipher a file as the game stores it", tool::Encrypt},
    {"decrypt", "--in FILE --out FILE [--key TEXT]", "decipher a file the game stored", tool::Decrypt},
    {"md5", "TEXT", "the MD5 name of a text (32 hex digits)", tool::Md5},
    {"fetch-song", "RECORD.json [--data-dir DIR] [--timeout S]",
     "download a song's MIDI and MP3 into the cache", nullptr},
    {"api",
     "ACTION [KEY=VALUE ...] [--post KEY=VALUE ...] [--server sv1|sv2] [--timeout S] [--change-host S]"
     " [--data-dir DIR]",
     "one request to the game's web API through the configured servers; the result as JSON", nullptr},
    {"show-save", "[DIR]", "the deciphered save files of a data folder, by role", nullptr},
    {"make-chart", "SONG [--out DIR]",
     "chart a song file (MP3, Ogg, WAV) into SONG.mid beside it or in DIR; the report as JSON", nullptr},
    {"chart-fit", "FILE --audio SONG [--encrypted]",
     "how the chart's landings sit on the attacks of its song (share within 35 ms)", nullptr},
};

} // namespace

int main(int argc, char** argv)
{
    return tool::RunTool(argc, argv, commands);
}
