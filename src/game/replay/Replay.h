// Replay: one run's touches and keys with what it takes to play them again: the song record, the
// run's seed, the content hashes of the chart and the audio it played, and what the run came to.
// Kept as JSON in the data folder's replays/ folder: small (a three-minute song is a few hundred
// touches), readable beside the --script files it resembles, and read by the JSON code the game has.
#pragma once

#include "platform/input/Input.h"
#include "platform/json/JSONNode.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// One input event and when it took effect: the song's position, and what was on top of the game
// with how long it had been there (which places the touches while the song stands still: the
// tap to start, a pause, the continue offer).
struct ReplayEvent {
    double t = 0;         // the run's song clock (as taps are judged), seconds
    std::string screen;   // "tap_to_start", "game", "pause", "continue", ... (GamePlayTopScreen)
    double wait = 0;      // game seconds since that screen came on top
    bool playing = false; // the song clock was running: the event goes by "t", otherwise by "wait"
    platform::InputEvent input;
    // While playing: how many steps the song clock had run when the event took effect (-1 in a
    // replay without the clock's steps), so a playback applies it at that very step.
    long long step = -1;
};

struct Replay {
    // Raised whenever a change to the file would make an older game play it differently. Version 2
    // adds the song clock's steps; a version 1 file plays on the game clock, as it always did.
    // Version 3: a resume or a continue takes the song back a few counts, and a run may start at once
    // (a restart, "quickStart"); older games would play such runs differently.
    static constexpr int FormatVersion = 3;

    int version = FormatVersion;
    uint32_t seed = 0;
    std::string songId; // the song's IdMusic; empty for a song record without one
    platform::JSONNode song;
    std::string chartMd5; // of the chart's MIDI bytes, deciphered
    std::string audioMd5; // of the audio file's bytes
    // What the recorded run came to.
    bool completed = false;
    int score = 0;
    int stars = 0;
    int landings = 0;
    // The run started at once, with no tap to start (it was a restart).
    bool quickStart = false;
    std::vector<ReplayEvent> events;
    // How far the song clock moved at each of its steps (SongClock::advances): on a sound device the
    // clock follows the music's smoothed position, which a playback elsewhere cannot read again.
    std::vector<double> clock;
    // The game's step while the clock was recorded (0: steps of more than one length). A playback
    // goes by the clock's steps and the events' steps only with steps of that length.
    double clockStep = 0;

    std::string ToJson() const;
    // False with why for text that is no replay, a cut-short file, a newer format or a bad event.
    static bool Parse(std::string_view text, Replay& out, std::string& error);
    static bool Load(const std::string& path, Replay& out, std::string& error);
    // Writes beside the target and renames, so a reader never sees half a file.
    bool Save(const std::string& path) const;

    // Lower-case hex MD5 of a chart (deciphered first when it is kept enciphered); empty when the
    // file cannot be read. A song's audio is digested a block at a time by Library::Md5::HashFile.
    static std::string ChartMd5(const std::string& midiPath, bool encrypted);

    // <data folder>/replays/last.json: the run played last.
    static std::string LastPath();
    // The replay of a song's best score, named by the MD5 of its IdMusic as the song cache names files.
    static std::string BestPath(const std::string& songId);
};
