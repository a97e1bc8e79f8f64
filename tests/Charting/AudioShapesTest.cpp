// ChartAudioFile on every shape of audio a player may drop: each song file charts, each file that
// holds no song gives its reason, and neither ever crashes or waits forever. The test songs are
// made from one synthesized song with the ffmpeg command-line tool.
#include "Charting/AudioChart.h"
#include "Charting/AudioDecoder.h"
#include "Charting/SongSynth.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;
using Charting::AudioChartError;

// Works only while a test is running: current_test_info() is null outside one, so no static or
// global initializer may call this. The folder outlives the run, and create_directories accepts
// one that is already there, so a test has to cope with files left by its last run.
fs::path scratchDir()
{
    // One folder a test: the tests run side by side, each in its own process.
    const fs::path dir = fs::path(TAMBREL_BINARY_DIR) / "tests" / "Charting" / "shapes" /
                         ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::create_directories(dir);
    return dir;
}

// The song every shape is made from: 12 s at 120 BPM, above the 10 s a course needs.
const std::string& baseSong()
{
    // The lambda runs once per process, at the first call, so the song lies in the folder of
    // whichever test asked first. Later calls return the same path without writing again.
    static const std::string path = [] {
        const std::string p = (scratchDir() / "base.wav").string();
        songsynth::Song song;
        // At the default 120 BPM a beat falls every 0.5 s, from 0 to 11.5 s, which makes 24 beats.
        song.seconds = 12;
        songsynth::WriteSong(p, song);
        return p;
    }();
    return path;
}

// Runs ffmpeg through the shell, so callers must quote paths and filter texts themselves. True
// means exit status 0; the tool's own messages are thrown away.
bool ffmpeg(const std::string& args)
{
    // -nostdin keeps ffmpeg from reading the terminal, and -y overwrites the file of an earlier
    // run instead of asking, which would hold up the test.
    const std::string cmd = "ffmpeg -nostdin -hide_banner -loglevel error -y " + args + " >/dev/null 2>&1";
    return std::system(cmd.c_str()) == 0;
}

// Makes one file in the test's folder and returns its path, or an empty string when ffmpeg fails.
// The output comes last because ffmpeg applies options to the file named after them; its extension
// picks the container unless args give -f. The path is put in single quotes, so name must not hold
// one.
std::string made(const std::string& name, const std::string& args)
{
    const std::string out = (scratchDir() / name).string();
    if (!ffmpeg(args + " '" + out + "'"))
        return {};
    return out;
}

bool haveFfmpeg()
{
    return std::system("ffmpeg -version >/dev/null 2>&1") == 0;
}

// Each shape is made from the same 120 BPM song, so one expected tempo serves the whole table,
// whatever the sample format, rate, channels or codec.
TEST(AudioShapes, EverySongShapeCharts)
{
    if (!haveFfmpeg())
        FAIL() << "ffmpeg is not installed (scripts/install-deps.sh installs it)";
    // The space at the end matters, since the options of each case are appended directly.
    const std::string in = "-i '" + baseSong() + "' ";
    // Random brightness in every pixel hardly compresses, so the picture comes out large.
    const std::string cover = made("cover.jpg", "-f lavfi -i 'nullsrc=s=1600x1600,geq=random(1)*255:128:128' "
                                                "-frames:v 1 -q:v 1");
    ASSERT_FALSE(cover.empty());
    // Makes sure the picture outweighs the music: 12 s at 128 kbit/s is about 192 KB of audio,
    // while the cover in the tag before it is over 500 KB. A small picture would not test a
    // decoder that has to get past a long tag.
    ASSERT_GT(fs::file_size(cover), 500u * 1024);
    struct Case {
        std::string name;
        std::string args;
    };
    // The file extension sets the container, except in the last case, where -f mp3 puts MP3 data
    // under a .wav name. In minute-of-silence the silence is input 0 and the song input 1, so the
    // filter joins them to 72 s with the first beat at 60 s; both are 22050 Hz mono, as concat
    // needs matching inputs. The 30 dB of clipped is a gain of about 32, far past full scale for
    // 16-bit samples. The dc-offset case is written as float, so the shifted peaks are not cut off
    // by an integer format.
    const std::vector<Case> cases = {
        {"u8.wav", in + "-c:a pcm_u8"},
        {"s24.wav", in + "-c:a pcm_s24le"},
        {"s32.wav", in + "-c:a pcm_s32le"},
        {"f32.wav", in + "-c:a pcm_f32le"},
        {"f64.wav", in + "-c:a pcm_f64le"},
        {"stereo.wav", in + "-ac 2"},
        {"surround.wav", in + "-af 'pan=5.1|FL=c0|FR=c0|FC=c0|LFE=c0|BL=c0|BR=c0'"},
        {"8k.wav", in + "-ar 8000"},
        {"192k.wav", in + "-ar 192000 -ac 2 -c:a pcm_s24le"},
        {"8kbit.mp3", in + "-ar 8000 -c:a libmp3lame -b:a 8k"},
        {"320kbit.mp3", in + "-ar 44100 -ac 2 -c:a libmp3lame -b:a 320k"},
        {"vbr.mp3", in + "-ar 44100 -ac 2 -c:a libmp3lame -q:a 4"},
        {"mono.mp3", in + "-ar 44100 -ac 1 -c:a libmp3lame -b:a 128k"},
        {"vorbis.ogg", in + "-ac 2 -c:a libvorbis -q:a 3"},
        {"cover-art.mp3", in + "-i '" + cover +
                              "' -map 0:a -map 1:v -c:a libmp3lame -b:a 128k -c:v copy "
                              "-disposition:v attached_pic -id3v2_version 3 -metadata title='Ünïcødé ☂'"},
        {"minute-of-silence.wav", "-f lavfi -t 60 -i anullsrc=r=22050:cl=mono " + in +
                                      "-filter_complex '[0:a][1:a]concat=n=2:v=0:a=1' -c:a pcm_s16le"},
        {"clipped.wav", in + "-af volume=30dB -c:a pcm_s16le"},
        {"dc-offset.wav", in + "-af dcshift=0.6:limitergain=0 -c:a pcm_f32le"},
        {"mp3-named.wav", in + "-c:a libmp3lame -b:a 128k -f mp3"},
    };
    for (const Case& c : cases) {
        const std::string path = made(c.name, c.args);
        // Stops the test here, so that a failure of the tool is not mistaken for a failure of the
        // charter.
        ASSERT_FALSE(path.empty()) << "ffmpeg could not make " << c.name;
        const Charting::AudioChartResult result = Charting::ChartAudioFile(path);
        EXPECT_TRUE(result.ok) << c.name << ": " << result.error;
        EXPECT_FALSE(result.midi.empty()) << c.name;
        // Two percent allows 117.6 to 122.4 BPM, so a tracker that settles on half or double the
        // tempo, 60 or 240, fails.
        EXPECT_NEAR(result.report.tempo, 120, 120 * 0.02) << c.name;
    }
}

// Both signals last 20 s, twice what a course needs, so the length cannot be the reason for
// refusing them.
TEST(AudioShapes, SignalsThatAreNoSongSayWhy)
{
    if (!haveFfmpeg())
        FAIL() << "ffmpeg is not installed (scripts/install-deps.sh installs it)";
    struct Case {
        std::string name;
        std::string args;
        AudioChartError kind;
    };
    // The square wave flips every 5 ms, a steady 100 Hz buzz at full scale: loud, but without a
    // beat. The backslashes reach ffmpeg and keep the commas inside the expression, where they
    // would otherwise separate filters.
    const std::vector<Case> cases = {
        {"silence.wav", "-f lavfi -t 20 -i anullsrc=r=22050:cl=mono -c:a pcm_s16le",
         AudioChartError::NoSteadyBeat},
        {"square.wav",
         "-f lavfi -t 20 -i 'aevalsrc=if(lt(mod(t\\,0.01)\\,0.005)\\,1\\,-1):s=22050' -c:a pcm_s16le",
         AudioChartError::NoSteadyBeat},
    };
    for (const Case& c : cases) {
        const std::string path = made(c.name, c.args);
        ASSERT_FALSE(path.empty()) << "ffmpeg could not make " << c.name;
        const Charting::AudioChartResult result = Charting::ChartAudioFile(path);
        EXPECT_FALSE(result.ok) << c.name;
        // The kind is checked apart from the text, so a signal refused for another reason does not
        // pass.
        EXPECT_EQ(result.errorKind, c.kind) << c.name << ": " << result.error;
        EXPECT_FALSE(result.error.empty()) << c.name;
    }
}

// The length limits hold to the sample: a song of exactly the shortest or longest length charts.
TEST(AudioShapes, ASongExactlyAtTheLengthLimitsDecodes)
{
    if (!haveFfmpeg())
        FAIL() << "ffmpeg is not installed (scripts/install-deps.sh installs it)";
    Charting::DecodeLimits limits;
    // Exactly the length of the base song, 264600 samples at 22050 Hz, so a limit that also
    // refused its own value would fail here.
    limits.maxSeconds = 12;
    // The two made files have other rates and so must be resampled, which may shift the sample
    // count slightly around the limit.
    for (const std::string& name :
         {std::string("base.wav"), std::string("44k.wav"), std::string("48k.mp3")}) {
        const std::string path =
            name == "base.wav"
                ? baseSong()
                : made(name, "-i '" + baseSong() + "' -ar " + (name == "44k.wav" ? "44100" : "48000"));
        ASSERT_FALSE(path.empty()) << name;
        size_t samples = 0;
        // The sink only adds up the block sizes; the samples themselves are not looked at.
        const Charting::DecodeResult result =
            Charting::DecodeAudio(path, limits, [&](const float*, size_t n) { samples += n; }, {});
        EXPECT_TRUE(result.ok) << name << ": " << result.error;
        // The count is divided by the rate the decoder delivers, not the rate of the file. The 0.1
        // s allows for what resampling and MP3 framing add or drop.
        EXPECT_NEAR(double(samples) / limits.sampleRate, 12, 0.1) << name;
    }
    songsynth::Song song;
    // The lower limit is tested through ChartAudioFile, because the song has to make a whole
    // course and not only decode.
    song.seconds = 10;
    const std::string shortest = (scratchDir() / "ten-seconds.wav").string();
    songsynth::WriteSong(shortest, song);
    const Charting::AudioChartResult result = Charting::ChartAudioFile(shortest);
    EXPECT_TRUE(result.ok) << result.error;
}

TEST(AudioShapes, FilesThatHoldNoSongSayWhyAndNeverWait)
{
    const fs::path dir = scratchDir();

    // A WAV header that announces twice the data present: the song is the audio that is there.
    const std::string overAnnounced = (dir / "over-announced.wav").string();
    {
        songsynth::Song song;
        song.seconds = 12;
        // The last argument goes into the header only: 2 x 12 s x 22050 samples x 2 bytes =
        // 1058400 bytes announced, against 529200 written.
        songsynth::WriteWav(overAnnounced, songsynth::Samples(song), song.sampleRate,
                            uint32_t(2 * 12 * song.sampleRate * 2));
    }
    const Charting::AudioChartResult over = Charting::ChartAudioFile(overAnnounced);
    EXPECT_TRUE(over.ok) << over.error;
    // The length has to come from the decoded audio; taken from the header it would be 24 s.
    EXPECT_NEAR(over.report.seconds, 12, 0.1);

    std::string noise(64 * 1024, '\0');
    // A fixed start value gives the same bytes in every run, so a failure can be repeated.
    uint32_t state = 7;
    for (char& c : noise) {
        state = state * 1664525u + 1013904223u;
        // Takes the top byte, because the low bits of a generator of this kind repeat after short
        // cycles.
        c = char(state >> 24);
    }
    const std::string randomMp3 = (dir / "random.mp3").string();
    // The stream is a temporary, closed at the end of the statement, so the whole file is on disk
    // before it is charted.
    std::ofstream(randomMp3, std::ios::binary) << noise;

    const fs::path folder = dir / "folder.mp3";
    fs::create_directories(folder);
    const fs::path fifo = dir / "pipe.mp3";
    // mkfifo fails when the name exists, and the pipe of an earlier run is still there. Nothing
    // ever writes to this pipe, so a plain open for reading would wait forever.
    fs::remove(fifo);
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);

    const fs::path device = dir / "zero.wav";
    // Removes the link itself, not the device behind it; create_symlink would throw if the link
    // were still there. The device never reaches an end, so reading it like a file would not stop.
    fs::remove(device);
    fs::create_symlink("/dev/zero", device);

    // kinds lists every error that is accepted for the path, and says is a part of the message
    // that must appear.
    struct Case {
        std::string path;
        std::vector<AudioChartError> kinds;
        std::string says;
    };
    // Random bytes may or may not look like the start of a frame to FFmpeg, so two kinds are
    // accepted for them. The last path is never created.
    const std::vector<Case> cases = {
        {randomMp3, {AudioChartError::NotAudio, AudioChartError::Damaged}, "not a song file"},
        {folder.string(), {AudioChartError::Unreadable}, "is a folder, not a song file"},
        {fifo.string(), {AudioChartError::Unreadable}, "is no file of its own (a pipe or a device)"},
        {device.string(), {AudioChartError::Unreadable}, "is no file of its own (a pipe or a device)"},
        {(dir / "gone.mp3").string(), {AudioChartError::Unreadable}, "cannot be read"},
    };
    for (const Case& c : cases) {
        const Charting::AudioChartResult result = Charting::ChartAudioFile(c.path);
        EXPECT_FALSE(result.ok) << c.path;
        EXPECT_NE(std::find(c.kinds.begin(), c.kinds.end(), result.errorKind), c.kinds.end())
            << c.path << ": " << result.error;
        EXPECT_NE(result.error.find(c.says), std::string::npos) << c.path << ": " << result.error;
        EXPECT_TRUE(result.midi.empty()) << c.path;
    }
}

// A file is charted whatever it is called, by its full path or from its own folder.
TEST(AudioShapes, AnyFileNameCharts)
{
    // Reads the song before the working directory changes below.
    std::ifstream in(baseSong(), std::ios::binary);
    const std::string wav((std::istreambuf_iterator<char>(in)), {});
    const fs::path dir = scratchDir() / "names";
    fs::create_directories(dir);
    // The working directory belongs to the whole process, so it is put back at the end. The checks
    // in between are EXPECT, not ASSERT, so a failed one cannot leave the test before that
    // happens.
    const fs::path before = fs::current_path();
    fs::current_path(dir);
    // The names are ones that a program could take for something else: "concat:" reads as an
    // FFmpeg protocol, a leading dash as an option, and %d as a number pattern.
    for (const std::string name : {"Live:Tokyo.wav", "concat:base.wav", "-rf --all.wav",
                                   "it's \"quoted\".wav", "เพลงไทย 🎵.wav", "%d%n%s.wav"}) {
        std::ofstream(dir / name, std::ios::binary) << wav;
        // The bare name is found through the working directory, which is where a colon or a dash
        // at its start can mislead; in the full path a folder comes first.
        for (const std::string& path : {name, (dir / name).string()}) {
            const Charting::AudioChartResult result = Charting::ChartAudioFile(path);
            EXPECT_TRUE(result.ok) << path << ": " << result.error;
        }
    }
    fs::current_path(before);
}

// A file deleted or still being written while it is charted: the chart comes from what was read.
TEST(AudioShapes, AFileThatChangesWhileChartedEndsCleanly)
{
    std::ifstream in(baseSong(), std::ios::binary);
    const std::string wav((std::istreambuf_iterator<char>(in)), {});
    const std::string deleted = (scratchDir() / "deleted.wav").string();
    std::ofstream(deleted, std::ios::binary) << wav;
    bool removed = false;
    // The callback deletes the file at its first call, while charting is under way. On POSIX
    // systems a deleted file stays readable through a handle that is already open.
    const Charting::AudioChartResult gone = Charting::ChartAudioFile(deleted, [&](float) {
        // Without this check a second call would find no file, and remove would turn removed back
        // to false.
        if (!removed)
            removed = fs::remove(deleted);
    });
    EXPECT_TRUE(removed);
    EXPECT_TRUE(gone.ok) << gone.error;

    // Written in two halves: the second half arrives while the first is decoded.
    const std::string growing = (scratchDir() / "growing.wav").string();
    // The header is in the first half and announces all 529200 bytes of audio, while only about
    // 264600 of them, 6 s, are there yet.
    std::ofstream(growing, std::ios::binary) << wav.substr(0, wav.size() / 2);
    bool grown = false;
    const Charting::AudioChartResult result = Charting::ChartAudioFile(growing, [&](float) {
        if (!grown) {
            // Appends and closes in one statement, so the rest is in the file before decoding goes
            // on.
            std::ofstream(growing, std::ios::binary | std::ios::app) << wav.substr(wav.size() / 2);
            grown = true;
        }
    });
    EXPECT_TRUE(grown);
    // Either end is accepted, since it depends on how far the decoder had read: the whole song
    // charts, but 6 s alone is under the 10 s a course needs. What must hold is that a refusal
    // gives its reason.
    EXPECT_TRUE(result.ok || !result.error.empty());
    // A chart comes with success and only then, so no half-made one is handed out.
    EXPECT_EQ(result.ok, !result.midi.empty());
}

} // namespace
