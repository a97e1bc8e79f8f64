// The commands of tambrel-tool, one file each. A command prints compact JSON on stdout and
// returns the exit status; it throws for errors, which main prints on stderr with status 1.
// A new command is a new file, its declaration here, one line in the command table of the binary
// it runs in (main.cpp or AppToolMain.cpp) and its file in that binary's list in CMakeLists.txt.
#pragma once

#include "platform/json/JSONNode.h"
#include "tools/tool/Options.h"

#include <cstdint>

#include <string>
#include <vector>

namespace tool {

int MidiDump(Options &options);   // MidiCommands.cpp
int Chart(Options &options);      // MidiCommands.cpp
int CheckChart(Options &options); // CheckChartCommand.cpp
int Encrypt(Options &options);    // CryptoCommands.cpp
int Decrypt(Options &options);    // CryptoCommands.cpp
int Md5(Options &options);        // CryptoCommands.cpp
int FetchSong(Options &options);  // FetchSongCommand.cpp
int Api(Options &options);        // ApiCommand.cpp
int ShowSave(Options &options);   // ShowSaveCommand.cpp
int MakeChart(Options &options);  // MakeChartCommand.cpp
int ChartFit(Options &options);   // ChartFitCommand.cpp

// Shared by the commands.
std::vector<uint8_t> ReadFileBytes(const std::string &path);
void WriteFileBytes(const std::string &path, const std::vector<uint8_t> &bytes);
// Reads a MIDI file; with encrypted, deciphers it with the configured key first.
std::vector<uint8_t> ReadMidiBytes(const std::string &path, bool encrypted);
void PrintJson(const platform::JSONNode &node); // compact, one line

} // namespace tool
