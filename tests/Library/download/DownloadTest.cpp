// The song cache against a media host on loopback: cache hits within the call, the combined progress
// of the two files, failures reported once with no partial file left, the cached names, the MIDI kept
// enciphered, paths from the record held inside the data folder, and pictures and avatars.
#include "Library/Download.h"
#include "Library/Crypto.h"
#include "Library/LibrarySettings.h"
#include "Library/Md5.h"
#include "Library/download/MediaServer.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"
#include "platform/device/Device.h"
#include "platform/net/Http.h"
#include "platform/render/Texture2D.h"
#include "platform/ui/Image.h"
#include "support/FrameLoop.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <thread>

namespace fs = std::filesystem;
using namespace Library;
using platform::JSONNode;

namespace {

// Runs the downloader against a server on loopback and drives it frame by frame. Each test puts
// bodies on the server or files in a temporary data folder, starts a download and collects its
// reports through a callback while stepping frames and polling HTTP. downloadSong ends with a
// report that has neither an error nor a percent, while downloadMidi and downloadMp3 end with a
// "phase" entry, and the waits differ accordingly. The checks then look at the reports, the files
// left behind and the requests the server received.
struct Screen : platform::Behaviour {};

// The picture tests expect this image to be 3 pixels wide and 2 high, so another picture here
// needs those numbers changed as well.
const std::vector<uint8_t> kPng = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44,
    0x52, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x02, 0x08, 0x06, 0x00, 0x00, 0x00, 0x9d,
    0x74, 0x66, 0x1a, 0x00, 0x00, 0x00, 0x11, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0xf8,
    0xcf, 0xc0, 0xf0, 0x1f, 0x86, 0x19, 0x90, 0x39, 0x00, 0x9b, 0x7e, 0x0b, 0xf5, 0x72, 0xb0,
    0xb9, 0x3c, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};

// Built from the byte range and not from a C string, since the data contains zero bytes.
std::string pngText()
{
    return std::string(kPng.begin(), kPng.end());
}

// A body of some size, so the transfer takes more than one packet.
std::string bodyOf(char seed, size_t size = 200 * 1024)
{
    std::string body(size, '\0');
    // Values run from 0 to 250 and repeat every 251 bytes. The seed shifts the pattern, so bodies
    // made with different letters differ from the first byte.
    for (size_t i = 0; i < size; ++i)
        body[i] = static_cast<char>((i * 13 + seed) % 251);
    return body;
}

// A file that is missing reads as empty, the same as one without bytes.
std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The stream closes on return, so a download started next sees the complete file.
void writeFile(const fs::path& path, const std::string& body)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << body;
}

void setMediaBase(const std::string& base)
{
    Library::LibrarySettings settings = Library::LibrarySettings::Current();
    settings.mediaBaseUrl = base;
    Library::LibrarySettings::Configure(settings);
}

// Recognises the last report of downloadSong by what it lacks. It would also accept the "phase"
// report of the single-file functions, so tests of those look for that key.
bool isCompletion(const DownloadReport& r)
{
    return !r.count("error") && !r.count("percent");
}

class DownloadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::Time::Reset();
        platform::Log::StartCapture();
        platform::Log::SetQuiet(true);
        char pattern[] = "/tmp/tambrel-download-XXXXXX";
        root = mkdtemp(pattern);
        fs::create_directories(root / "data");
        platform::Device::SetDataPath((root / "data").string());
        data = platform::Device::DataPath();
        Download::pathDownloadFile();
        Download::pathDownloadImage();
        Library::LibrarySettings settings;
        settings.mediaBaseUrl = server.mediaBase();
        settings.facebookGraphUrl = server.base() + "graph/";
        Library::LibrarySettings::Configure(settings);
        screen = platform::GameObject::Create("Screen")->AddComponent<Screen>();
    }
    void TearDown() override
    {
        platform::World::Clear();
        platform::Routines::Clear();
        platform::Device::SetDataPath("");
        platform::Log::StopCapture();
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }

    // Frames as the main loop runs them, until done() or a generous bound of frames.
    void pump(const std::function<bool()>& done, int maxFrames = 3000)
    {
        // Running out of frames is not reported, so callers check the awaited state again
        // afterwards. With a sleep of 1 ms a frame, 3000 frames last at least three seconds.
        for (int i = 0; i < maxFrames && !done(); ++i) {
            testing_support::StepFrame();
            platform::Http::Poll();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    // Runs a fixed number of frames, for tests which show that nothing more happens and so have no
    // condition to wait for.
    void frames(int count)
    {
        for (int i = 0; i < count; ++i) {
            testing_support::StepFrame();
            platform::Http::Poll();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    JSONNode song(const std::string& midi = "songs/abc.mid", const std::string& mp3 = "songs/abc.mp3")
    {
        JSONNode record = JSONNode::NewObject();
        record["IdMusic"] = "7";
        record["Data"] = midi;
        record["Background"] = mp3;
        return record;
    }
    fs::path cached(const std::string& source) const
    {
        return fs::path(data) / "song-cache" / Md5::Hash(source);
    }
    // A cached picture is named by the digest of its full address, or of the caller's file name.
    fs::path picture(const std::string& source) const
    {
        return fs::path(data) / "picture-cache" / Md5::Hash(source);
    }

    std::vector<std::string> partFiles() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::recursive_directory_iterator(data))
            if (entry.path().string().find(".part") != std::string::npos)
                names.push_back(entry.path().filename().string());
        return names;
    }

    testing_support::MediaServer server;
    fs::path root;
    std::string data;
    Screen* screen = nullptr;
    std::vector<DownloadReport> reports;
    // Adds to the fixture's own list. A test that must tell two downloads apart passes a second
    // callback with a separate list.
    DownloadCallback record = [this](const DownloadReport& r) { reports.push_back(r); };
};

} // namespace

TEST_F(DownloadTest, BothFilesCachedGiveOneCompletionReportWithinTheCall)
{
    // The text is not a real ciphertext: a cache hit depends on the file being there with some
    // content, and nothing is deciphered.
    writeFile(cached("abc.mid"), "enciphered midi");
    writeFile(cached("abc.mp3"), "mp3 bytes");

    Download::downloadSong(screen, song(), record);

    // Checked before a single frame has run, so the report must have come from inside the call.
    ASSERT_EQ(reports.size(), 1u);
    const DownloadReport expected{{"MidiFileName", Md5::Hash("abc.mid")},
                                  {"MidiPath", cached("abc.mid").string()},
                                  {"Mp3FileName", Md5::Hash("abc.mp3")},
                                  {"Mp3Path", cached("abc.mp3").string()}};
    EXPECT_EQ(reports[0], expected);
    // Further frames show that no second completion follows from a routine left running.
    frames(20);
    EXPECT_EQ(reports.size(), 1u);
    EXPECT_TRUE(server.Requests().empty());
}

TEST_F(DownloadTest, OnlyTheMp3MissingReportsItsPercentsThenTheCompletion)
{
    writeFile(cached("abc.mid"), "enciphered midi");
    const std::string mp3 = bodyOf('m');
    server.Put("/api/songs/abc.mp3", mp3);
    // The gate lets half of the body through and holds the rest until openGate, which makes the 50
    // percent report certain instead of a matter of timing.
    server.Gate("/api/songs/abc.mp3");

    Download::downloadSong(screen, song(), record);
    ASSERT_EQ(reports.size(), 1u);
    // With the recording missing, a first report of 0 comes within the call.
    EXPECT_EQ(reports[0], (DownloadReport{{"percent", "0"}}));

    // Half the body has come: the bar shows it before the rest is let through.
    pump([&] { return reports.back() == DownloadReport{{"percent", "50"}}; });
    ASSERT_EQ(reports.back(), (DownloadReport{{"percent", "50"}}));
    server.openGate();
    pump([&] { return isCompletion(reports.back()); });

    ASSERT_GE(reports.size(), 3u);
    // Starts below zero so that the first report of 0 passes; equal neighbours are accepted as
    // well.
    float last = -1;
    for (size_t i = 0; i + 1 < reports.size(); ++i) {
        ASSERT_EQ(reports[i].size(), 1u);
        ASSERT_TRUE(reports[i].count("percent"));
        const float percent = std::stof(reports[i].at("percent"));
        EXPECT_GE(percent, last);
        last = percent;
    }
    // The full 100 percent comes right before the completion, so the bar is full when the song
    // opens.
    EXPECT_EQ(reports[reports.size() - 2].at("percent"), "100");
    EXPECT_EQ(reports.back().at("Mp3Path"), cached("abc.mp3").string());
    // Both names and both paths are present, although only one of the files was fetched.
    EXPECT_EQ(reports.back().size(), 4u);
    // The recording is kept as it came.
    EXPECT_EQ(readFile(cached("abc.mp3")), mp3);
    EXPECT_TRUE(partFiles().empty());
    frames(20);
    EXPECT_TRUE(isCompletion(reports.back()));
}

TEST_F(DownloadTest, OnlyTheMidiMissingReportsOnlyRisingPercents)
{
    writeFile(cached("abc.mp3"), "mp3 bytes");
    const std::string midi = bodyOf('d');
    server.Put("/api/songs/abc.mid", midi);
    server.Gate("/api/songs/abc.mid");

    Download::downloadSong(screen, song(), record);
    // The first sample is 0, which is no rise.
    EXPECT_TRUE(reports.empty());
    // The first report to arrive is 50, since the gate holds the body at half.
    pump([&] { return !reports.empty(); });
    ASSERT_EQ(reports.back(), (DownloadReport{{"percent", "50"}}));
    server.openGate();
    pump([&] { return isCompletion(reports.back()); });

    // Exactly 50, 100 and the completion: with only the MIDI missing, a percent is reported when
    // it has risen, so there are no repeats.
    ASSERT_EQ(reports.size(), 3u);
    EXPECT_EQ(reports[1], (DownloadReport{{"percent", "100"}}));
    EXPECT_EQ(reports[2].at("MidiPath"), cached("abc.mid").string());
}

TEST_F(DownloadTest, TheCachedMidiIsEncipheredAndDeciphersToTheDownload)
{
    // 5000 bytes is not a multiple of 16, while the enciphered file must be one; with padding it
    // takes 5008.
    const std::string midi = bodyOf('x', 5000);
    const std::string mp3 = bodyOf('y');
    server.Put("/api/songs/abc.mid", midi);
    server.Put("/api/songs/abc.mp3", mp3);

    Download::downloadSong(screen, song(), record);
    pump([&] { return !reports.empty() && isCompletion(reports.back()); });
    ASSERT_TRUE(isCompletion(reports.back()));

    const std::string stored = readFile(reports.back().at("MidiPath"));
    EXPECT_NE(stored, midi);
    EXPECT_EQ(stored.size() % 16, 0u);
    // Deciphered with the configured key, as no key is passed.
    std::optional<Bytes> plain = Crypto::DecryptToBytes(Bytes(stored.begin(), stored.end()));
    ASSERT_TRUE(plain);
    EXPECT_EQ(std::string(plain->begin(), plain->end()), midi);
    EXPECT_EQ(readFile(reports.back().at("Mp3Path")), mp3);

    // A second run finds both in the cache and fetches nothing.
    const size_t fetched = server.Requests().size();
    std::vector<DownloadReport> again;
    Download::downloadSong(screen, song(), [&](const DownloadReport& r) { again.push_back(r); });
    // Both files are now cached, so the only report comes before the call returns.
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again[0], reports.back());
    EXPECT_EQ(server.Requests().size(), fetched);
    EXPECT_EQ(readFile(again[0].at("MidiPath")), stored);
}

TEST_F(DownloadTest, ANotFoundFileLeavesNoPartialFileAndReportsOnce)
{
    server.Put("/api/songs/abc.mp3", bodyOf('m'));
    server.Fail("/api/songs/abc.mp3", 404);
    // The MIDI fails as well: still a single error.
    server.Fail("/api/songs/abc.mid", 404);

    Download::downloadSong(screen, song(), record);
    pump([&] { return server.Requests().size() >= 2 && platform::Http::ActiveCount() == 0; });
    frames(30);

    // The other half's progress may still come after the first error (the MIDI can fail while the
    // MP3 is loading); what matters is one error and no completion.
    int errors = 0;
    std::string error;
    for (const auto& r : reports) {
        EXPECT_FALSE(isCompletion(r));
        errors += static_cast<int>(r.count("error"));
        if (r.count("error"))
            error = r.at("error");
    }
    EXPECT_EQ(errors, 1);
    EXPECT_NE(error.find("404"), std::string::npos) << error;
    EXPECT_FALSE(fs::exists(cached("abc.mp3")));
    EXPECT_FALSE(fs::exists(cached("abc.mid")));
    EXPECT_TRUE(partFiles().empty());
}

TEST_F(DownloadTest, CachedNamesFollowTheRecord)
{
    struct Case {
        std::string what;
        // A function and not a finished record, so that each row builds its own when it runs.
        std::function<JSONNode()> record;
        std::string name;   // what the cached name is the digest of
        std::string target; // what the media host was asked for
    };
    // The query stays part of the cached name, so "abc.mid?v=2" is a different file from
    // "abc.mid", while the server finds the body by the path before the question mark.
    const std::string absolute = server.mediaBase() + "songs/abc.mid?v=2";
    const std::vector<Case> cases{
        {"relative address", [&] { return song("songs/abc.mid"); }, "abc.mid", "/api/songs/abc.mid"},
        {"absolute address with query", [&] { return song(absolute); }, "abc.mid?v=2",
         "/api/songs/abc.mid?v=2"},
        {"file name given",
         [&] {
             JSONNode s = song("songs/other.mid");
             s["DataFileName"] = "song7.mid";
             return s;
         },
         "song7.mid", "/api/songs/other.mid"},
        {"Midi key instead of Data",
         [&] {
             JSONNode s = JSONNode::NewObject();
             s["Midi"] = "songs/alt.mid";
             return s;
         },
         "alt.mid", "/api/songs/alt.mid"},
    };
    server.Put("/api/songs/abc.mid", "MThd one");
    server.Put("/api/songs/other.mid", "MThd two");
    server.Put("/api/songs/alt.mid", "MThd three");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::error_code ignored;
        // A leftover from another row would count as a cache hit and no request would be made, so
        // the file is removed first.
        fs::remove(cached(c.name), ignored);
        reports.clear();
        Download::downloadMidi(screen, c.record(), record);
        pump([&] { return !reports.empty() && reports.back().count("phase"); });
        ASSERT_FALSE(reports.empty());
        EXPECT_EQ(reports.back(), (DownloadReport{{"phase", "ended"},
                                                  {"MidiFileName", Md5::Hash(c.name)},
                                                  {"MidiPath", cached(c.name).string()}}));
        // The request uses the address of the record even where "DataFileName" decides the cached
        // name.
        EXPECT_EQ(server.Requests().back(), c.target);
        EXPECT_TRUE(fs::exists(cached(c.name)));
    }
}

TEST_F(DownloadTest, AddressesAndFileNames)
{
    setMediaBase("http://media.test/api/");
    const std::vector<std::pair<std::string, std::string>> full{
        {"songs/abc.mid", "http://media.test/api/songs/abc.mid"},
        {"/songs/abc.mid", "http://media.test/api/songs/abc.mid"},
        {"https://cdn.test/x/abc.mid?v=2", "https://cdn.test/x/abc.mid?v=2"},
        {"mirror?from=http://cdn.test/a.mid", "mirror?from=http://cdn.test/a.mid"},
        {"HTTPS://cdn.test/a.mid", "HTTPS://cdn.test/a.mid"},
        {"songs/a:b.mid", "http://media.test/api/songs/a:b.mid"},
        // Local files and other schemes from a record are never followed.
        {"file:///etc/shadow", ""},
        {"FILE:///etc/shadow", ""},
        {"file:///etc/shadow?from=http://cdn.test/", ""},
        {"file://localhost/etc/shadow", ""},
        {"ftp://cdn.test/a.mid", ""},
        {"gopher://cdn.test/a.mid", ""},
    };
    for (const auto& [address, expected] : full)
        EXPECT_EQ(Download::getFullUrl(address), expected) << address;

    // An operator's file:// media base serves what lies inside it, and only that.
    const fs::path media = root / "media";
    fs::create_directories(media / "songs");
    const std::string base = "file://" + media.string() + "/";
    setMediaBase(base);
    const std::vector<std::pair<std::string, std::string>> local{
        {"songs/abc.mid", base + "songs/abc.mid"},
        {"file://" + media.string() + "/songs/abc.mid", "file://" + media.string() + "/songs/abc.mid"},
        {"../../../../../../etc/shadow", ""},
        {"songs/%2e%2e/%2e%2e/%2e%2e/%2e%2e/%2e%2e/%2e%2e/%2e%2e/etc/shadow", ""},
        {"file:///etc/shadow", ""},
    };
    for (const auto& [address, expected] : local)
        EXPECT_EQ(Download::getFullUrl(address), expected) << address;

    const std::vector<std::pair<std::string, std::string>> names{
        {"", ""}, {"abc.mid", "abc.mid"}, {"http://h/a/b/abc.mid?v=2", "abc.mid?v=2"}, {"http://h/dir/", ""}};
    for (const auto& [url, expected] : names)
        EXPECT_EQ(Download::getFilenameByUrl(url), expected) << url;
}

TEST_F(DownloadTest, SongsSharingALastSegmentShareOneCachedFile)
{
    server.Put("/api/first/theme.mid", "MThd first");
    server.Put("/api/second/theme.mid", "MThd second");
    Download::downloadMidi(screen, song("first/theme.mid"), record);
    // The first file has to be in the cache before the second song asks for it.
    pump([&] { return !reports.empty() && reports.back().count("phase"); });
    ASSERT_EQ(reports.back().at("MidiPath"), cached("theme.mid").string());

    reports.clear();
    Download::downloadMidi(screen, song("second/theme.mid"), record);
    // The second song is answered from the cache in the call itself, as the name depends on
    // "theme.mid" and not on the folder before it.
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].at("MidiPath"), cached("theme.mid").string());
    EXPECT_EQ(server.Requests().size(), 1u);
}

TEST_F(DownloadTest, AnEmptyCachedFileIsFetchedAgain)
{
    // A file of zero bytes exists but does not count as a cache hit.
    writeFile(cached("abc.mp3"), "");
    server.Put("/api/songs/abc.mp3", "ID3 data");
    Download::downloadMp3(screen, song(), record);
    // The call may already have reported progress, but not the end of the download.
    EXPECT_TRUE(reports.empty() || !reports.back().count("phase"));
    pump([&] { return !reports.empty() && reports.back().count("phase"); });
    EXPECT_EQ(readFile(cached("abc.mp3")), "ID3 data");
}

TEST_F(DownloadTest, ASongFileFoundNoSongLeavesTheCacheAndIsFetchedAgain)
{
    // The server answers normally with a web page, and the downloader stores it: whether the
    // content is a song is found out later by whoever opens it.
    server.Put("/api/songs/abc.mp3", "<html>gateway error</html>");
    Download::downloadMp3(screen, song(), record);
    pump([&] { return !reports.empty() && reports.back().count("phase"); });
    ASSERT_TRUE(fs::exists(cached("abc.mp3")));
    // After this the next download finds no cached file and asks the server again.
    Download::discardSongFile(cached("abc.mp3").string());
    EXPECT_FALSE(fs::exists(cached("abc.mp3")));
    server.Put("/api/songs/abc.mp3", "ID3 data");
    reports.clear();
    Download::downloadMp3(screen, song(), record);
    pump([&] { return !reports.empty() && reports.back().count("phase"); });
    EXPECT_EQ(readFile(cached("abc.mp3")), "ID3 data");

    // Only what the cache itself holds goes: a player's own song and files elsewhere stay.
    fs::create_directories(fs::path(data) / "my-songs");
    // One file lies in the data folder but one level deeper, the other outside it; neither is an
    // entry of the song cache.
    for (const fs::path& kept : {fs::path(data) / "my-songs" / "own.mp3", root / "outside.mp3"}) {
        writeFile(kept, "not a sound");
        Download::discardSongFile(kept.string());
        EXPECT_TRUE(fs::exists(kept)) << kept;
    }
    // An empty path must not be taken for the data folder itself.
    Download::discardSongFile("");
    EXPECT_TRUE(fs::exists(data));
}

TEST_F(DownloadTest, PathsFromTheRecordStayInsideTheDataFolder)
{
    fs::create_directories(root / "elsewhere");
    server.Put("/api/songs/abc.mid", "MThd");
    server.Put("/api/songs/abc.mp3", "ID3");
    const std::vector<std::pair<std::string, std::string>> refused{
        {"DataPath", data + "/../escaped.mid"},
        {"DataPath", (root / "elsewhere" / "x.mid").string()},
        {"BackgroundPath", data + "/../../escaped.mp3"},
        {"DataPath", data},
        {"BackgroundPath", "relative/escaped.mp3"},
    };
    for (const auto& [key, path] : refused) {
        SCOPED_TRACE(key + " = " + path);
        reports.clear();
        JSONNode s = song();
        s[key] = path;
        // Refused within the call; the other half may still report its progress.
        Download::downloadSong(screen, s, record);
        ASSERT_FALSE(reports.empty());
        EXPECT_EQ(reports[0], (DownloadReport{{"error", "unknown_error"}}));
        pump([&] { return platform::Http::ActiveCount() == 0; });
        frames(10);
        int errors = 0;
        for (const auto& r : reports)
            errors += static_cast<int>(r.count("error"));
        EXPECT_EQ(errors, 1);
        EXPECT_FALSE(fs::exists(path) && fs::is_regular_file(path));
    }
    EXPECT_TRUE(platform::Log::Contains("Download refused, path outside the data folder: "));
    EXPECT_TRUE(fs::is_empty(root / "elsewhere"));
    EXPECT_FALSE(fs::exists(root / "escaped.mid"));

    // A path of the record inside the data folder is read as given when the file is there, and
    // never downloaded into: a record cannot choose where a download lands.
    reports.clear();
    fs::create_directories(fs::path(data) / "songs");
    JSONNode inside = song();
    inside["DataPath"] = data + "/songs/own.mid";
    Download::downloadMidi(screen, inside, record);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0], (DownloadReport{{"error", "unknown_error"}}));
    EXPECT_FALSE(fs::exists(data + "/songs/own.mid"));
    reports.clear();
    writeFile(data + "/songs/own.mid", "MThd own");
    Download::downloadMidi(screen, inside, record);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].at("MidiPath"), data + "/songs/own.mid");
    EXPECT_EQ(readFile(data + "/songs/own.mid"), "MThd own");
}

TEST_F(DownloadTest, AServerGivenFileAddressIsNotCopiedIntoTheCache)
{
    const fs::path secret = root / "secret.txt";
    // The file exists and can be read, so a refusal is the one reason for it not to reach the
    // cache.
    writeFile(secret, "MThd not for the cache");
    Download::downloadMidi(screen, song("file://" + secret.string()), record);
    // Waits for either outcome, so that a wrongly accepted address ends in a failed comparison and
    // not in a long wait.
    pump(
        [&] { return !reports.empty() && (reports.back().count("phase") || reports.back().count("error")); });
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.back(), (DownloadReport{{"error", "unknown_error"}}));
    EXPECT_FALSE(fs::exists(cached("secret.txt")));
    const std::vector<std::string> lines = platform::Log::Captured();
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "Download refused, address not allowed: file://" + secret.string()),
              lines.end());
}

TEST_F(DownloadTest, ARecordWithoutAnAddressFailsAtOnce)
{
    // Has a MIDI address but none for the recording, which is enough to fail the whole song.
    JSONNode s = JSONNode::NewObject();
    s["Data"] = "songs/abc.mid";
    Download::downloadSong(screen, s, record);
    // A single report within the call, with no frame run in between.
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0], (DownloadReport{{"error", "unknown_error"}}));
}

TEST_F(DownloadTest, AServerThatStopsSendingEndsTheDownloadWithAnError)
{
    // Half the body, then nothing: the loading screen would otherwise wait for ever.
    server.Put("/api/songs/abc.mp3", bodyOf('m'));
    server.Gate("/api/songs/abc.mp3");
    Library::LibrarySettings settings = Library::LibrarySettings::Current();
    settings.downloadStallSeconds = 1;
    Library::LibrarySettings::Configure(settings);
    Download::downloadMp3(screen, song(), record);
    pump([&] { return !reports.empty() && reports.back().count("error"); }, 20000);
    ASSERT_FALSE(reports.empty());
    ASSERT_TRUE(reports.back().count("error"));
    EXPECT_FALSE(fs::exists(cached("abc.mp3")));
    EXPECT_TRUE(partFiles().empty());
}

TEST_F(DownloadTest, AClosedScreenGetsNoFurtherReports)
{
    server.Put("/api/songs/abc.mp3", bodyOf('m'));
    server.Gate("/api/songs/abc.mp3");
    writeFile(cached("abc.mid"), "enciphered midi");

    Download::downloadSong(screen, song(), record);
    // The screen is closed in the middle of the transfer, when half of the body has arrived.
    // downloadSong has already reported 0 in the call, so back() has an element to read.
    pump([&] { return reports.back() == DownloadReport{{"percent", "50"}}; });
    const size_t seen = reports.size();
    platform::GameObject::Destroy(&screen->gameObject());
    // Lets the destruction take effect before the rest of the body is released.
    frames(2);
    server.openGate();
    frames(60);
    // The remaining half arrives with no screen to report to, and it must leave neither a cached
    // file nor a partial one.
    EXPECT_EQ(reports.size(), seen);
    EXPECT_FALSE(fs::exists(cached("abc.mp3")));
    EXPECT_TRUE(partFiles().empty());
}

TEST_F(DownloadTest, ImagesComeFromTheCacheOrAreFetchedOnce)
{
    server.Put("/api/images/cover.png", pngText());
    auto* image = platform::GameObject::Create("Art")->AddComponent<platform::Image>();

    Download::downloadImage(screen, image, "images/cover.png");
    EXPECT_FALSE(image->sprite);
    pump([&] { return image->sprite != nullptr; });
    ASSERT_TRUE(image->sprite);
    EXPECT_EQ(image->sprite->width(), 3);
    EXPECT_EQ(image->sprite->height(), 2);
    EXPECT_EQ(readFile(picture(server.mediaBase() + "images/cover.png")), pngText());

    // Cached: shown at once, never fetched again.
    auto* second = platform::GameObject::Create("Art2")->AddComponent<platform::Image>();
    Download::downloadImage(screen, second, "images/cover.png");
    EXPECT_TRUE(second->sprite);
    EXPECT_EQ(server.Requests().size(), 1u);

    // A failed fetch leaves the picture as it was.
    auto* third = platform::GameObject::Create("Art3")->AddComponent<platform::Image>();
    Download::downloadImage(screen, third, "images/missing.png", "kept.png");
    frames(60);
    EXPECT_FALSE(third->sprite);
    EXPECT_FALSE(fs::exists(picture("kept.png")));

    // Names from an address or a record only feed the digest: nothing lands outside the cache.
    Download::downloadImage(screen, third, "images/cover.png", "../cover.png");
    Download::downloadImage(screen, third, "images/..");
    pump([&] { return fs::exists(picture("../cover.png")) && platform::Http::ActiveCount() == 0; });
    EXPECT_FALSE(fs::exists(root / "cover.png"));
    EXPECT_FALSE(fs::exists(fs::path(data) / "cover.png"));
    EXPECT_TRUE(fs::exists(picture("../cover.png")));
}

TEST_F(DownloadTest, AnImageWhoseElementIsGoneIsStillCachedButNotShown)
{
    server.Put("/api/images/cover.png", pngText());
    auto* art = platform::GameObject::Create("Art");
    auto* image = art->AddComponent<platform::Image>();
    Download::downloadImage(screen, image, "images/cover.png");
    platform::GameObject::Destroy(art);
    const fs::path cover = picture(server.mediaBase() + "images/cover.png");
    pump([&] { return fs::exists(cover); });
    EXPECT_TRUE(fs::exists(cover));
}

TEST_F(DownloadTest, AvatarsAreNamedBySizeAndUser)
{
    server.Put("/api/avatars/77.png", pngText());
    server.Put("/graph/555/picture", pngText());
    struct Case {
        std::string what;
        std::string userJson;
        int size;
        std::string file;   // the cached name, empty when nothing is fetched
        std::string target; // what was asked for
    };
    const std::vector<Case> cases{
        {"picture wins over the social id", R"({"UserId":"77","Picture":"avatars/77.png","Fb_Id":"555"})",
         150, "avatar_150_77.png", "/api/avatars/77.png"},
        {"social id", R"({"UserId":"78","Fb_Id":"555"})", 150, "avatar_150_78.png",
         "/graph/555/picture?width=150&height=150"},
        {"another size is another file", R"({"UserId":"77","Picture":"avatars/77.png"})", 100,
         "avatar_100_77.png", "/api/avatars/77.png"},
        {"no address", R"({"UserId":"79"})", 150, "", ""},
        {"no user id", R"({"Picture":"avatars/77.png"})", 150, "", ""},
        {"user id naming another folder", R"({"UserId":"../../x","Picture":"avatars/77.png"})", 150,
         "avatar_150_../../x.png", "/api/avatars/77.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* image = platform::GameObject::Create("Avatar")->AddComponent<platform::Image>();
        const size_t before = server.Requests().size();
        Download::downloadAvatar(screen, image, JSONNode::Parse(c.userJson), c.size);
        if (c.file.empty()) {
            frames(20);
            EXPECT_EQ(server.Requests().size(), before);
            EXPECT_FALSE(image->sprite);
            continue;
        }
        pump([&] { return image->sprite != nullptr; });
        EXPECT_TRUE(image->sprite);
        ASSERT_EQ(server.Requests().size(), before + 1);
        EXPECT_EQ(server.Requests().back(), c.target);
        EXPECT_TRUE(fs::exists(picture(c.file)));
    }
}

TEST_F(DownloadTest, LoadSpriteCoversTheWholePicture)
{
    writeFile(fs::path(data) / "good.png", pngText());
    // Holds no bytes, while the next file holds some that are not a picture; both must give no
    // sprite, as must a missing file and an empty path.
    writeFile(fs::path(data) / "empty.png", "");
    writeFile(fs::path(data) / "bad.png", "not a picture");
    auto sprite = Download::LoadSprite(data + "/good.png");
    ASSERT_TRUE(sprite);
    // The sprite starts at the corner and has the full 3 by 2 pixels, so nothing is cropped.
    EXPECT_EQ(sprite->x, 0);
    EXPECT_EQ(sprite->y, 0);
    EXPECT_EQ(sprite->w, 3);
    EXPECT_EQ(sprite->h, 2);
    for (const std::string path :
         {std::string(), data + "/missing.png", data + "/empty.png", data + "/bad.png"})
        EXPECT_FALSE(Download::LoadSprite(path)) << path;
}

TEST_F(DownloadTest, TwoDownloadsOfOneFileAtOnceLeaveOneGoodFile)
{
    const std::string midi = bodyOf('z');
    server.Put("/api/songs/abc.mid", midi);
    std::vector<DownloadReport> other;
    Download::downloadMidi(screen, song(), record);
    // Started before any frame has run, so the first download cannot have filled the cache yet.
    Download::downloadMidi(screen, song(), [&](const DownloadReport& r) { other.push_back(r); });
    // Both callers must get an end report of their own, even though they share one target file.
    pump([&] {
        return !reports.empty() && reports.back().count("phase") && !other.empty() &&
               other.back().count("phase");
    });
    ASSERT_TRUE(reports.back().count("phase"));
    ASSERT_TRUE(other.back().count("phase"));
    const std::string stored = readFile(cached("abc.mid"));
    // Deciphering the whole file to the exact body shows that the two writes did not mix.
    std::optional<Bytes> plain = Crypto::DecryptToBytes(Bytes(stored.begin(), stored.end()));
    ASSERT_TRUE(plain);
    EXPECT_EQ(std::string(plain->begin(), plain->end()), midi);
    EXPECT_TRUE(partFiles().empty());
}

// A server that names its files like the saves: neither a song nor a picture lands on one, garbage
// served as a cover is deleted, and the saves keep every byte.
TEST_F(DownloadTest, FilesNamedLikeTheSavesNeverTouchTheSaves)
{
    const std::vector<std::string> saves{Md5::Hash("datalevel.dat"), Md5::Hash("dataapp.dat"), "deviceid",
                                         "cover.png"};
    for (const std::string& name : saves)
        writeFile(fs::path(data) / name, "progress of " + name);
    for (const std::string& name : saves) {
        server.Put("/api/images/" + name, "garbage, no picture");
        server.Put("/api/good/" + name, pngText());
    }
    server.Put("/api/songs/datalevel.dat", "MThd hostile");
    server.Put("/api/songs/dataapp.dat", "ID3 hostile");

    std::vector<platform::Image*> images;
    for (const std::string& name : saves) {
        for (const char* folder : {"images/", "good/"}) {
            images.push_back(platform::GameObject::Create("Art")->AddComponent<platform::Image>());
            Download::downloadImage(screen, images.back(), folder + name);
        }
        images.push_back(platform::GameObject::Create("Avatar")->AddComponent<platform::Image>());
        Download::downloadImage(screen, images.back(), "images/" + name, name);
    }
    Download::downloadSong(screen, song("songs/datalevel.dat", "songs/dataapp.dat"), record);
    pump([&] {
        return platform::Http::ActiveCount() == 0 && !reports.empty() && isCompletion(reports.back());
    });
    frames(5);

    for (const std::string& name : saves)
        EXPECT_EQ(readFile(fs::path(data) / name), "progress of " + name) << name;
    ASSERT_TRUE(isCompletion(reports.back()));
    EXPECT_EQ(reports.back().at("MidiPath"), cached("datalevel.dat").string());
    // Only the good pictures are kept, each under the digest of its address.
    std::set<std::string> kept;
    for (const auto& entry : fs::directory_iterator(fs::path(data) / "picture-cache"))
        kept.insert(entry.path().filename().string());
    std::set<std::string> expected;
    for (const std::string& name : saves)
        expected.insert(Md5::Hash(server.mediaBase() + "good/" + name));
    EXPECT_EQ(kept, expected);
    int shown = 0;
    for (platform::Image* image : images)
        shown += image->sprite != nullptr;
    EXPECT_EQ(shown, static_cast<int>(saves.size()));
    EXPECT_TRUE(partFiles().empty());
}

// Whatever stands in the cache under a song's name that is no file of the cache's own (a link to
// another file, a link to a pipe) is replaced by a fresh download; what it pointed at is untouched.
TEST_F(DownloadTest, ACachedFileReplacedByALinkIsFetchedAgain)
{
    const fs::path victim = root / "victim.txt";
    writeFile(victim, "not the game's");
    const fs::path pipe = root / "pipe";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    server.Put("/api/songs/abc.mp3", "ID3 data");
    for (const fs::path& target : {victim, pipe, root / "dangling"}) {
        SCOPED_TRACE(target.string());
        std::error_code ignored;
        fs::remove(cached("abc.mp3"), ignored);
        fs::create_symlink(target, cached("abc.mp3"));
        reports.clear();
        Download::downloadMp3(screen, song(), record);
        pump([&] {
            return !reports.empty() && (reports.back().count("phase") || reports.back().count("error"));
        });
        ASSERT_TRUE(reports.back().count("phase"));
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(cached("abc.mp3"))));
        EXPECT_EQ(readFile(cached("abc.mp3")), "ID3 data");
    }
    EXPECT_EQ(readFile(victim), "not the game's");
    EXPECT_TRUE(fs::is_fifo(pipe));

    // A link found no song is taken out of the cache; its target stays.
    fs::remove(cached("abc.mp3"));
    fs::create_symlink(victim, cached("abc.mp3"));
    Download::discardSongFile(cached("abc.mp3").string());
    EXPECT_FALSE(fs::exists(fs::symlink_status(cached("abc.mp3"))));
    EXPECT_EQ(readFile(victim), "not the game's");
}

// A picture larger than its cap, declaring a size beyond the settings, or cut off by a server that
// stops sending is never kept, so it is never taken as downloaded later.
TEST_F(DownloadTest, PicturesOverTheirCapsOrCutOffAreNotKept)
{
    const Library::LibrarySettings before = Library::LibrarySettings::Current();
    auto with = [&](const std::function<void(Library::LibrarySettings&)>& change) {
        Library::LibrarySettings settings = before;
        change(settings);
        Library::LibrarySettings::Configure(settings);
    };
    struct Case {
        std::string what;
        std::function<void()> arrange;
    };
    std::string large = pngText() + std::string(4096, '\0');
    const std::vector<Case> cases{
        {"larger than the picture cap",
         [&] {
             server.Put("/api/images/p.png", large);
             with([](Library::LibrarySettings& s) { s.maxPictureBytes = 1024; });
         }},
        {"wider than the settings allow",
         [&] {
             server.Put("/api/images/p.png", pngText());
             with([](Library::LibrarySettings& s) { s.maxImageWidth = 2; });
         }},
        {"cut off by a stalled server",
         [&] {
             server.Put("/api/images/p.png", pngText() + bodyOf('p'));
             server.Gate("/api/images/p.png");
             with([](Library::LibrarySettings& s) { s.downloadStallSeconds = 1; });
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.arrange();
        auto* image = platform::GameObject::Create("Art")->AddComponent<platform::Image>();
        Download::downloadImage(screen, image, "images/p.png");
        pump([&] { return platform::Http::ActiveCount() == 0; }, 20000);
        frames(5);
        EXPECT_FALSE(image->sprite);
        EXPECT_TRUE(fs::is_empty(fs::path(data) / "picture-cache"));
        EXPECT_TRUE(partFiles().empty());
        Library::LibrarySettings::Configure(before);
    }
    server.openGate();
    // The same picture within the settings is shown and kept.
    server.Put("/api/images/p.png", pngText());
    auto* image = platform::GameObject::Create("Art")->AddComponent<platform::Image>();
    Download::downloadImage(screen, image, "images/p.png");
    pump([&] { return image->sprite != nullptr; });
    EXPECT_TRUE(image->sprite);
}
