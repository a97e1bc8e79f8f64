// tambrel-tool run as a process: its JSON on stdout, its errors on stderr and its exit status.
#include "Charting/SongSynth.h"
#include "Library/Md5.h"
#include "Library/midi/SmfWriter.h"
#include "platform/json/JSONNode.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

using platform::JSONNode;
using smf::Bytes;
using smf::TrackBody;

namespace {

// What one run of the tool left behind: its exit status, or -1 when the command did not exit
// normally, and the whole of its two output streams.
struct ToolRun {
    int status;
    std::string out, err;
};

// Scratch files go to a folder in the build tree. Most have fixed names and stay there after the
// run, so a new test needs file names of its own, or must remove what an earlier run left.
std::string dir()
{
    return std::string(TAMBREL_BINARY_DIR) + "/tests/tools/tool";
}
std::string path(const std::string& name)
{
    return dir() + "/" + name;
}

// Reads the bytes unchanged. A file that cannot be opened gives an empty string, not an error.
std::string readText(const std::string& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Replaces any older file of that name. The stream is a temporary, so the data is flushed and the
// file closed before the function returns and a tool run can read it.
void writeBytes(const std::string& file, const Bytes& data)
{
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(data.data()), long(data.size()));
}

// Wraps an argument in single quotes for the shell. A quote inside closes the string, adds an
// escaped quote and opens it again: it's becomes 'it'\''s'. An empty string becomes '', which
// still counts as an argument.
std::string quote(const std::string& s)
{
    std::string q = "'";
    for (char c : s)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// Runs tambrel-tool through the shell and waits for it to end. popen gives one pipe, which takes
// stdout, so stderr goes through a file that is read back afterwards.
ToolRun tool(const std::vector<std::string>& args)
{
    std::string command = quote(std::string(TAMBREL_BINARY_DIR) + "/bin/tambrel-tool");
    for (const std::string& a : args)
        command += " " + quote(a);
    // The process id keeps parallel test processes apart. Within one process each call overwrites
    // the file, so it is read before the call returns.
    std::string errFile = path("stderr-" + std::to_string(getpid()) + ".txt");
    command += " 2>" + quote(errFile);
    ToolRun run;
    FILE* pipe = popen(command.c_str(), "r");
    std::array<char, 4096> buffer;
    size_t n;
    // Reads to the end of the output before pclose; a tool with more to say than the pipe holds
    // would otherwise never finish writing.
    while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        run.out.append(buffer.data(), n);
    int status = pclose(pipe);
    // pclose returns a wait status, in which exit code 1 is not the number 1, so the code has to
    // be unpacked.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.err = readText(errFile);
    return run;
}

// 60 BPM at 1000 ticks a quarter: one tick is one millisecond.
Bytes chartFile()
{
    // The first track holds just the tempo and a text, the second the notes. Key 45 makes the
    // landings, key 39 the camera markers, two of them on the same tick at 2500. Key 60 at 4800
    // counts as neither, so the last landing stays at 4000.
    return smf::file({TrackBody().tempoBpm(0, 60).text(0, 3, "Chart"), TrackBody()
                                                                           .noteOn(0, 45)
                                                                           .noteOn(1000, 45)
                                                                           .noteOn(1000, 39)
                                                                           .noteOn(1500, 45)
                                                                           .noteOn(2500, 39)
                                                                           .noteOn(2500, 39)
                                                                           .noteOn(4000, 45)
                                                                           .noteOn(4800, 60)},
                     1000);
}

} // namespace

TEST(Tool, Version)
{
    ToolRun r = tool({"--version"});
    EXPECT_EQ(r.status, 0);
    // The compiler joins the neighbouring literals, so TAMBREL_VERSION has to be a string literal.
    EXPECT_EQ(r.out, "tambrel-tool " TAMBREL_VERSION "\n");
}

TEST(Tool, MidiAndCipherCommandsLoadNoEngineLibraries)
{
    // The libraries the dynamic loader maps for tambrel-tool: none of the window, GL, audio, font,
    // image or HTTP stack that the app's commands (in tambrel-tool-app) need.
    FILE* pipe = popen(("ldd " + quote(std::string(TAMBREL_BINARY_DIR) + "/bin/tambrel-tool")).c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string libraries;
    std::array<char, 4096> buffer;
    size_t n;
    while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        libraries.append(buffer.data(), n);
    ASSERT_EQ(pclose(pipe), 0) << libraries;
    // Proves that the list was really read: an empty one would pass all the checks below.
    EXPECT_NE(libraries.find("libc.so"), std::string::npos) << libraries;
    // The names are matched as parts of the text, so "libX" stands for any library whose name
    // begins that way.
    for (const char* heavy : {"SDL", "libGL", "epoxy", "curl", "fontconfig", "freetype", "sqlite", "libX"})
        EXPECT_EQ(libraries.find(heavy), std::string::npos) << heavy << " in\n" << libraries;
}

TEST(Tool, AppCommandsRunInTheAppTool)
{
    // show-save reaches tambrel-tool-app through tambrel-tool and answers as it does.
    std::string empty = path("empty-data");
    std::filesystem::create_directories(empty);
    ToolRun viaTool = tool({"show-save", empty});
    EXPECT_EQ(viaTool.status, 0) << viaTool.err;
    EXPECT_FALSE(viaTool.out.empty());
    // Built by hand because tool() runs tambrel-tool and this needs the app's own program, on the
    // same folder.
    std::string app =
        quote(std::string(TAMBREL_BINARY_DIR) + "/bin/tambrel-tool-app") + " show-save " + quote(empty);
    FILE* pipe = popen(app.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string direct;
    std::array<char, 4096> buffer;
    size_t n;
    while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        direct.append(buffer.data(), n);
    EXPECT_EQ(pclose(pipe), 0);
    // Byte for byte the same: the tool in front may add nothing to stdout and drop nothing from
    // it.
    EXPECT_EQ(viaTool.out, direct);
}

TEST(Tool, UsageErrors)
{
    // The rows cover no command, an unknown one, missing arguments, one file too many, a speed
    // that is no number, a negative run count, zero jobs and an unknown option. What they share is
    // status 1, a silent stdout and some message on stderr; the wording is left open.
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{},
                                               {"no-such-command"},
                                               {"midi-dump"},
                                               {"md5"},
                                               {"encrypt", "--in", "x"},
                                               {"chart", "a.mid", "b.mid"},
                                               {"check-chart", "a.mid", "--speed", "fast"},
                                               {"check-chart", "a.mid", "--runs", "-1"},
                                               {"check-chart", "a.mid", "--runs", "2", "--jobs", "0"},
                                               // No a.mp3 beside it and no --audio: nothing to play.
                                               {"check-chart", "a.mid", "--runs", "2"},
                                               {"chart", "a.mid", "--bogus"}}) {
        ToolRun r = tool(args);
        // The first row has no arguments, so args[0] may be read only after the check for empty.
        EXPECT_EQ(r.status, 1) << (args.empty() ? "" : args[0]);
        EXPECT_TRUE(r.out.empty());
        EXPECT_FALSE(r.err.empty());
    }
}

TEST(Tool, BadSettingsStopEveryCommandWithExitTwo)
{
    // This file is never created; its absence is the case under test.
    const std::string missing = path("missing-" + std::to_string(getpid()) + ".json");
    const std::string broken = path("broken-" + std::to_string(getpid()) + ".json");
    // An array left open: it neither parses nor is an object.
    std::ofstream(broken) << "[1, 2";
    struct Case {
        std::vector<std::string> args;
        std::string err;
    };
    // "md5 x" reads no file and would succeed by itself, so the failure can come only from the
    // option before it. Status 2 sets bad settings apart from the status 1 of a usage error.
    for (const Case& c : std::vector<Case>{
             {{"--config", missing, "md5", "x"}, "tambrel-tool: " + missing + ": no such file\n"},
             {{"--config", broken, "md5", "x"}, "tambrel-tool: " + broken + ": not a JSON object\n"},
             {{"--assets", missing, "md5", "x"},
              "tambrel-tool: --assets " + missing + ": no such folder\n"}}) {
        ToolRun r = tool(c.args);
        EXPECT_EQ(r.status, 2) << c.err;
        EXPECT_TRUE(r.out.empty());
        // Compared whole, so a second message or a stray warning on stderr fails the test too.
        EXPECT_EQ(r.err, c.err);
    }
    std::remove(broken.c_str());
}

TEST(Tool, MidiDump)
{
    std::string file = path("dump.mid");
    // One track in format 0 with 96 ticks to the quarter. The quotes in the text check that the
    // JSON escapes them.
    writeBytes(file, smf::file({TrackBody().tempoBpm(0, 120).text(5, 3, "Lead \"1\"").noteOn(480, 60, 90, 2)},
                               96, 0));
    ToolRun r = tool({"midi-dump", file});
    ASSERT_EQ(r.status, 0) << r.err;
    // Time is the distance from the event before, text events included: the note at 480 follows
    // the text at 5, hence 475, although the text is listed apart under TextEvents. The tempo is
    // given in BPM as Arg2, and the note's channel 2 comes out as 3, counted from one.
    EXPECT_EQ(
        r.out,
        "{\"Format\":0,\"TicksPerQuarterNote\":96,\"TracksCount\":1,\"Tracks\":[{\"Index\":0,\"MidiEvents\":["
        "{\"CurrentTime\":0,\"Time\":0,\"Type\":255,\"Arg1\":81,\"Arg2\":120,\"Arg3\":0},"
        "{\"CurrentTime\":480,\"Time\":475,\"Type\":144,\"Arg1\":3,\"Arg2\":60,\"Arg3\":90}],"
        "\"TextEvents\":[{\"CurrentTime\":5,\"Time\":5,\"Type\":3,\"Value\":\"Lead \\\"1\\\"\"}]}]}\n");
}

TEST(Tool, ReaderErrorsGoToStderr)
{
    struct Case {
        Bytes data;
        std::string message;
    };
    // With its first byte changed the file no longer opens with MThd, so reading stops at the
    // header.
    Bytes bad = chartFile();
    bad[0] = 'R';
    // The header and the track lengths stay as they were, so the last track promises three bytes
    // more than the file has.
    Bytes cut = chartFile();
    cut.resize(cut.size() - 3);
    for (const Case& c : std::vector<Case>{{bad, "Invalid file header (expected MThd)"},
                                           {cut, "Unexpected end of MIDI data"}}) {
        std::string file = path("bad.mid");
        writeBytes(file, c.data);
        // The three commands must report the same reader error in the same way, with nothing on
        // stdout.
        for (const char* command : {"midi-dump", "chart", "check-chart"}) {
            ToolRun r = tool({command, file});
            EXPECT_EQ(r.status, 1) << command;
            EXPECT_TRUE(r.out.empty()) << command;
            EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        }
    }
    // A file that cannot be opened has to be named in the message.
    ToolRun missing = tool({"chart", path("missing.mid")});
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("missing.mid"), std::string::npos);
}

TEST(Tool, ChartPlainAndEnciphered)
{
    std::string plain = path("chart.mid"), cipher = path("chart.enc");
    // The second note lies one quarter after the first: 60000 / 130 is 461.538 ms, the CurrentTime
    // expected below. The first note names no velocity and comes out with 100.
    writeBytes(plain, smf::file({TrackBody().tempoBpm(0, 130).noteOn(0, 45).noteOn(480, 39, 70)}, 480));
    ToolRun r = tool({"chart", plain});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              "{\"TempoBPM\":130,\"Beats\":[{\"IndexNote\":0,\"CurrentTime\":0,\"Notes\":[{\"Number\":45,"
              "\"Velocity\":100,\"TrackType\":1}]},{\"IndexNote\":1,\"CurrentTime\":461.538,\"Notes\":[{"
              "\"Number\":39,\"Velocity\":70,\"TrackType\":1}]}]}\n");
    ASSERT_EQ(tool({"encrypt", "--in", plain, "--out", cipher}).status, 0);
    ToolRun enciphered = tool({"chart", cipher, "--encrypted"});
    ASSERT_EQ(enciphered.status, 0) << enciphered.err;
    // The deciphered chart must give the very same text, so the option changes how the file is
    // read and not what is reported.
    EXPECT_EQ(enciphered.out, r.out);
    // Read without deciphering, the enciphered file is no MIDI file; read as enciphered, a plain one fails to
    // decipher.
    EXPECT_NE(tool({"chart", cipher}).err.find("Invalid file header (expected MThd)"), std::string::npos);
    // The failure has to come from deciphering: the same plain file was read without trouble
    // above.
    ToolRun notEnciphered = tool({"chart", plain, "--encrypted"});
    EXPECT_EQ(notEnciphered.status, 1);
    EXPECT_NE(notEnciphered.err.find("Error: "), std::string::npos);
}

TEST(Tool, EncryptDecryptAndKeys)
{
    std::string in = path("plain.bin"), enc = path("plain.enc"), back = path("plain.back");
    // 100000 is 6250 blocks of 16 with nothing left over, the case where padding adds a whole
    // block.
    Bytes data(100000);
    // 131 is odd, so the low byte runs through all 256 values before it repeats; zero bytes and
    // line ends are among them.
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = uint8_t(i * 131 + 7);
    writeBytes(in, data);
    ToolRun e = tool({"encrypt", "--in", in, "--out", enc});
    ASSERT_EQ(e.status, 0) << e.err;
    // Padding fills up to the next multiple of 16 and adds at least one byte. With a remainder of
    // 0 that is 16 more, 100016 in all.
    EXPECT_EQ(JSONNode::Parse(e.out)["Bytes"].AsInt(), 100000 + 16 - 100000 % 16);
    ASSERT_EQ(tool({"decrypt", "--in", enc, "--out", back}).status, 0);
    EXPECT_EQ(readText(back), readText(in));

    const std::string other = "abcdefghijklmnopqrstuvwxyz012345";
    // Writes the enciphered file anew under another key; from here on the built-in key no longer
    // opens it.
    ASSERT_EQ(tool({"encrypt", "--in", in, "--out", enc, "--key", other}).status, 0);
    ToolRun wrong = tool({"decrypt", "--in", enc, "--out", back});
    EXPECT_EQ(wrong.status, 1);
    EXPECT_NE(wrong.err.find("Error: Padding is invalid"), std::string::npos) << wrong.err;
    // The output file may still hold the right bytes from the first round, so the status is
    // checked before the contents are compared.
    ASSERT_EQ(tool({"decrypt", "--in", enc, "--out", back, "--key", other}).status, 0);
    EXPECT_EQ(readText(back), readText(in));

    // A configuration file overrides the built-in key.
    std::string config = path("other-key.json");
    std::ofstream(config) << "{\"ENCRYPT_KEY\":\"" << other << "\"}";
    // No --key here: the key can come only from the configuration file, which goes before the
    // command.
    ASSERT_EQ(tool({"--config", config, "decrypt", "--in", enc, "--out", back}).status, 0);
    EXPECT_EQ(readText(back), readText(in));
}

TEST(Tool, Md5)
{
    // The empty text reaches the tool as an empty argument and has a hash, unlike "md5" with no
    // argument, which is a usage error. In the last text one accented letter is two bytes, and the
    // hash is taken over the bytes.
    for (const char* text : {"zelvane_ads", "", "Caf\xC3\xA9"}) {
        ToolRun r = tool({"md5", text});
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, Library::Md5::Hash(text) + "\n");
    }
}

TEST(Tool, CheckChart)
{
    std::string file = path("course.mid");
    writeBytes(file, chartFile());
    // Landing beats at 0, 1000, 1500 and 4000 ms; gaps 1000, 500, 2500 ms; three key-39 notes.
    struct Case {
        std::vector<std::string> options;
        bool playable;
        int holdTiles;
    };
    // The limit is inclusive: a tile 11 long is a hold at 11 and no longer one at 11.01. Speed
    // stretches the tiles, so at 40 the same 500 ms give 20 + 1, just at the limit of 21. Pool 3
    // changes the verdict but not the number of hold tiles.
    for (const Case& c : std::vector<Case>{
             {{"--pool", "2"}, true, 1},
             {{"--pool", "3"}, false, 1},
             {{"--pool", "2", "--limit", "11"}, true, 2}, // tile 1: 500 ms at speed 20 is 10 + 1 long
             {{"--pool", "2", "--limit", "11.01"}, true, 1},
             {{"--pool", "2", "--speed", "40", "--limit", "21"}, true, 2},
         }) {
        std::vector<std::string> args{"check-chart", file};
        args.insert(args.end(), c.options.begin(), c.options.end());
        ToolRun r = tool(args);
        // An unplayable chart still exits with 0: the verdict is in the report, and a failing
        // status means that no report could be made.
        ASSERT_EQ(r.status, 0) << r.err;
        JSONNode report = JSONNode::Parse(r.out);
        EXPECT_EQ(report["Playable"].AsBool(), c.playable) << r.out;
        // These four figures come from the chart alone, so no option in the table may change them.
        EXPECT_EQ(report["LandingPositions"].AsInt(), 4);
        EXPECT_EQ(report["CameraMarkers"].AsInt(), 3);
        EXPECT_EQ(report["ShortestGapMs"].AsDouble(), 500);
        EXPECT_EQ(report["LongestGapMs"].AsDouble(), 2500);
        EXPECT_EQ(report["HoldTiles"].AsInt(), c.holdTiles) << r.out;
        // An unplayable verdict must bring its reason along, and a playable one must list none.
        EXPECT_EQ(report["Problems"].Count(), c.playable ? 0 : 1);
    }
}

TEST(Tool, CheckChartReportsBeatsThatGoBackInTime)
{
    // Track 1 lands at 0, 1000, 1020, 2000 and 3000 ms, track 2 at 1050: the 1000 ms beat merges
    // into track 2's and keeps its 1050 ms, so the 1020 ms beat after it steps back 30 ms.
    std::string file = path("backwards.mid");
    // The two note tracks overlap so that merging them puts the beats out of order. The tempo has
    // a track of its own and applies to both.
    writeBytes(file,
               smf::file({TrackBody().tempoBpm(0, 60),
                          TrackBody().noteOn(0, 45).noteOn(1000, 45).noteOn(1020, 45).noteOn(2000, 45).noteOn(
                              3000, 45),
                          TrackBody().noteOn(1050, 45)},
                         1000));
    ToolRun r = tool({"check-chart", file, "--pool", "2"});
    ASSERT_EQ(r.status, 0) << r.err;
    JSONNode report = JSONNode::Parse(r.out);
    EXPECT_FALSE(report["Playable"].AsBool()) << r.out;
    // Exactly one problem: the step back is reported once and sets off no other complaint.
    ASSERT_EQ(report["Problems"].Count(), 1) << r.out;
    EXPECT_EQ(
        report["Problems"][0].Value(),
        "1 beats come earlier than the beat before them (the first: beat 2 at 1020 ms after 1050 ms); the "
        "course lays such a beat at the latest time before it");
    // Laid as the course lays it: the stepping-back beat stands at 1050 ms, a gap of 0.
    EXPECT_EQ(report["ShortestGapMs"].AsDouble(), 0);
    // The beats are laid at 0, 1050, 1050, 2000 and 3000 ms, so the gaps are 1050, 0, 950 and
    // 1000.
    EXPECT_EQ(report["LongestGapMs"].AsDouble(), 1050);
}

// --audio measures the landings against the song's attacks: a demo chart with its own recording
// follows it; the same chart against another demo song's recording is caught though it plays.
TEST(Tool, CheckChartAudioTellsWhetherTheChartFollowsItsSong)
{
    const std::string songs = std::string(TAMBREL_SOURCE_DIR) + "/assets/songs/";
    struct Case {
        std::string audio;
        bool follows;
    };
    // The chart is the same in both rows and only the recording changes, so a different verdict
    // can come only from the audio.
    for (const Case& c :
         std::vector<Case>{{songs + "morning-lanterns.mp3", true}, {songs + "copper-road.mp3", false}}) {
        SCOPED_TRACE(c.audio);
        ToolRun r = tool({"check-chart", songs + "morning-lanterns.mid", "--audio", c.audio});
        ASSERT_EQ(r.status, 0) << r.err;
        JSONNode report = JSONNode::Parse(r.out);
        // One landing fewer is measured than the chart has.
        EXPECT_EQ(report["LandingsMeasured"].AsInt(), report["LandingPositions"].AsInt() - 1) << r.out;
        EXPECT_EQ(report["FollowsTheMusic"].AsBool(), c.follows) << r.out;
        // The flag and the figure must agree in both directions: 0.7 or more for the chart's own
        // song, less for the other one.
        EXPECT_EQ(report["OnsetFit"].AsFloat() >= 0.7, c.follows) << r.out;
        // Without --audio the timing alone decides; with it, a chart that does not follow its
        // music is not playable.
        EXPECT_EQ(report["Playable"].AsBool(), c.follows) << r.out;
        if (!c.follows)
            EXPECT_NE(report["Problems"][0].Value().find("the chart does not follow its music"),
                      std::string::npos)
                << r.out;
    }
    // A recording that was asked for and is not there is an error; the check must not go on
    // quietly without it.
    ToolRun missing =
        tool({"check-chart", songs + "morning-lanterns.mid", "--audio", songs + "no-such-song.mp3"});
    EXPECT_NE(missing.status, 0);
    EXPECT_FALSE(missing.err.empty());
}

TEST(Tool, CheckChartRunsPlaysTheChartWithAutoplayUnderSeeds)
{
    // Landings every 60 ms from 2 s on: a hop takes longer than that, so no run gets far.
    smf::TrackBody tooFast = TrackBody().tempoBpm(0, 60).noteOn(0, 45);
    // Forty landings, from 2000 ms to 4340 ms, after the one at 0.
    for (int i = 0; i < 40; ++i)
        tooFast.noteOn(2000 + 60 * i, 45);
    const std::string fastFile = path("too-fast.mid");
    writeBytes(fastFile, smf::file({tooFast}, 1000));
    const std::string songs = std::string(TAMBREL_SOURCE_DIR) + "/assets/songs/";
    struct Case {
        std::vector<std::string> args;
        int completed;
    };
    // The second chart has no recording beside it, so --audio has to name one. The first also runs
    // two jobs at once, which must not change the count.
    for (const Case& c : std::vector<Case>{
             // A demo song, played with the recording beside its chart.
             {{"check-chart", songs + "morning-lanterns.mid", "--runs", "3", "--jobs", "2"}, 3},
             {{"check-chart", fastFile, "--runs", "3", "--audio", songs + "copper-road.mp3"}, 0},
         }) {
        SCOPED_TRACE(c.args[1]);
        ToolRun r = tool(c.args);
        // Runs that fail are a finding, not an error of the tool, so the status stays 0.
        ASSERT_EQ(r.status, 0) << r.err;
        JSONNode report = JSONNode::Parse(r.out);
        EXPECT_EQ(report["Runs"].AsInt(), 3) << r.out;
        EXPECT_EQ(report["RunsCompleted"].AsInt(), c.completed) << r.out;
        // Each run either completes or leaves its seed in the list, so the two counts add up to 3.
        EXPECT_EQ(report["FailedSeeds"].Count(), 3 - c.completed) << r.out;
        EXPECT_EQ(report["Playable"].AsBool(), c.completed == 3) << r.out;
        if (c.completed == 0) {
            // Seeds count from 1 and are listed in rising order, so a failed run can be repeated
            // by its seed.
            EXPECT_EQ(report["FailedSeeds"].ToString(), "[1,2,3]");
            EXPECT_EQ(report["RunFailures"][0]["Seed"].AsInt(), 1);
            EXPECT_GE(report["RunFailures"][0]["Falls"].AsInt(), 1) << r.out;
            // The verdict on the runs is the last entry; problems found in the chart itself may
            // stand before it.
            EXPECT_EQ(report["Problems"][report["Problems"].Count() - 1].Value(),
                      "3 of 3 runs with the built-in player did not complete (seeds 1, 2, 3)");
        }
    }
}

TEST(Tool, MakeChartWritesACourseThatCheckChartAccepts)
{
    const std::string out = path("make-chart-out");
    // Clears what an earlier run wrote, so a chart found there comes from this one.
    std::filesystem::remove_all(out);
    std::filesystem::create_directories(out);
    // The space in the name has to survive the shell, the progress line and the name of the chart.
    const std::string song = path("my song.wav");
    songsynth::Song steady;
    steady.seconds = 30;
    songsynth::WriteSong(song, steady);

    ToolRun made = tool({"make-chart", song, "--out", out});
    ASSERT_EQ(made.status, 0) << made.err;
    // Progress goes to stderr, which leaves stdout as one JSON document that can be parsed whole.
    EXPECT_NE(made.err.find("charting my song.wav ["), std::string::npos) << made.err;
    EXPECT_NE(made.err.find("100%"), std::string::npos) << made.err;
    JSONNode report = JSONNode::Parse(made.out);
    // The chart takes the song's name with .mid in place of .wav.
    EXPECT_EQ(report.Get("chart").Value(), out + "/my song.mid");
    // The tolerance is 2 percent of 120 BPM, so half or double the tempo would fail.
    EXPECT_NEAR(report.Get("tempo").AsDouble(), 120, 2.4);
    EXPECT_GE(report.Get("landings").AsInt(), 12);
    EXPECT_GE(report.Get("confidence").AsDouble(), 0.3);

    ToolRun checked = tool({"check-chart", out + "/my song.mid"});
    ASSERT_EQ(checked.status, 0) << checked.err;
    JSONNode verdict = JSONNode::Parse(checked.out);
    EXPECT_TRUE(verdict.Get("Playable").AsBool()) << checked.out;
    // The counts make-chart gives are compared with those check-chart reads back from the file, so
    // a note lost or misread on the way shows up here.
    EXPECT_EQ(verdict.Get("LandingPositions").AsInt(), report.Get("landings").AsInt());
    EXPECT_EQ(verdict.Get("HoldTiles").AsInt(), report.Get("holds").AsInt());
    EXPECT_EQ(verdict.Get("CameraMarkers").AsInt(), report.Get("cameraMarkers").AsInt());
    // No two landings may be closer than 300 ms.
    EXPECT_GE(verdict.Get("ShortestGapMs").AsDouble(), 300);

    // Without --out the chart goes beside the song.
    ToolRun beside = tool({"make-chart", song});
    ASSERT_EQ(beside.status, 0) << beside.err;
    EXPECT_TRUE(std::filesystem::exists(path("my song.mid")));
}

TEST(Tool, MakeChartRefusesWhatIsNoSong)
{
    struct Case {
        std::string name, bytes, message;
    };
    // One file has no bytes at all; the other is plain text under a song's file name, so the name
    // alone must not be enough.
    const std::vector<Case> cases = {
        {"nothing.mp3", "", "the file is empty (0 bytes)"},
        {"letter.mp3", std::string(3000, 'a') + " dear diary\n", "this is not a song file"},
    };
    for (const Case& c : cases) {
        const std::string file = path(c.name);
        std::ofstream(file, std::ios::binary) << c.bytes;
        // The name without its last four characters, ".mp3", plus .mid is where the chart would
        // go. A leftover there would spoil the check below that a refused song leaves no chart.
        std::filesystem::remove(file.substr(0, file.size() - 4) + ".mid");
        ToolRun r = tool({"make-chart", file});
        EXPECT_EQ(r.status, 1) << c.name;
        EXPECT_NE(r.err.find("tambrel-tool: " + file + ": " + c.message), std::string::npos) << r.err;
        EXPECT_TRUE(r.out.empty()) << r.out;
        EXPECT_FALSE(std::filesystem::exists(file.substr(0, file.size() - 4) + ".mid")) << c.name;
    }
    // letter.mp3 is no song either, yet the message is about the folder: the target is checked
    // before the song is judged.
    ToolRun noFolder = tool({"make-chart", path("letter.mp3"), "--out", path("no-such-folder")});
    EXPECT_EQ(noFolder.status, 1);
    EXPECT_NE(noFolder.err.find("is not a folder"), std::string::npos) << noFolder.err;
}
