// Device: folders from the environment, the kept identifier, locale names,
// screen, link opening and the path check the downloads rely on. Each test runs
// in its own process, so setenv is local.
#include "platform/device/Device.h"

#include "platform/core/Log.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <functional>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <thread>

namespace fs = std::filesystem;
using platform::Device;
using platform::Log;

namespace {

// Device is driven through its static calls and the environment, and what it returns is compared
// with what then lies on disk. Each fixture test gets an empty folder under the temp directory,
// points Device or the XDG variables into it, and only then asks for a path or an identifier,
// since asking is what creates folders and files. The link tests choose the record and headless
// switches before they call OpenURL, because those decide whether a program is started or the link
// is only noted.
class DeviceTest : public ::testing::Test {
protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() /
            ("tambrel-device-" + std::to_string(getpid()));
    // A process id can come round again, so a run that died before TearDown may have left a folder
    // of this name. Checks that something does not exist yet need it gone.
    fs::remove_all(root_);
    fs::create_directories(root_);
    Device::SetDataPath("");
    Device::SetCachePath("");
  }
  // The path check test leaves the working folder inside root_. Linux lets a process remove the
  // directory it stands in, but nothing may use relative paths after this point.
  void TearDown() override { fs::remove_all(root_); }

  // A file that cannot be opened gives an empty string instead of an error, so a missing file
  // shows up as a failed comparison in the caller.
  std::string readFile(const fs::path &path) {
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in),
            std::istreambuf_iterator<char>()};
  }

  fs::path root_;
};

TEST_F(DeviceTest, DataFolderFollowsXdgAndIsCreatedOnFirstUse) {
  // setenv copies the value, so the temporary path only has to live until the end of this
  // statement.
  setenv("XDG_DATA_HOME", (root_ / "xdg").c_str(), 1);
  const fs::path expected = root_ / "xdg" / "tambrel";
  // Checked before the first call to DataPath, to prove that the call itself makes the folder.
  EXPECT_FALSE(fs::exists(expected));
  EXPECT_EQ(Device::DataPath(), expected.string());
  EXPECT_TRUE(fs::is_directory(expected));
  // The settings folder is only read from, so asking for it creates nothing.
  setenv("XDG_CONFIG_HOME", (root_ / "xdgconfig").c_str(), 1);
  EXPECT_EQ(Device::ConfigPath(), (root_ / "xdgconfig" / "tambrel").string());
  // The parent is checked, which is stricter than checking the tambrel folder: neither level may
  // have been made.
  EXPECT_FALSE(fs::exists(root_ / "xdgconfig"));
}

TEST_F(DeviceTest, DataFolderFallsBackToHomeWhenXdgIsUnsetOrRelative) {
  // HOME points into the test folder too, so the fallback creates its folders there and not in the
  // home of whoever runs the tests.
  setenv("HOME", root_.c_str(), 1);
  // The XDG rules tell programs to ignore relative paths. Taking this one would put the data under
  // whatever the working folder happens to be.
  setenv("XDG_DATA_HOME", "relative/path", 1);
  setenv("XDG_CACHE_HOME", "", 1);
  setenv("XDG_CONFIG_HOME", "relative/config", 1);
  EXPECT_EQ(Device::DataPath(), (root_ / ".local/share/tambrel").string());
  EXPECT_EQ(Device::ConfigPath(), (root_ / ".config/tambrel").string());
  EXPECT_EQ(Device::CachePath(), (root_ / ".cache/tambrel").string());
  // Neither .cache nor the folder below it existed, so missing parents have to be created as well.
  EXPECT_TRUE(fs::is_directory(root_ / ".cache/tambrel"));
}

TEST_F(DeviceTest, SetFoldersOverrideTheEnvironment) {
  setenv("XDG_DATA_HOME", (root_ / "xdg").c_str(), 1);
  setenv("XDG_CACHE_HOME", (root_ / "xdgcache").c_str(), 1);
  // The cache folder is asked for before it is set, so the later SetCachePath has to displace a
  // path that was already worked out and used.
  EXPECT_EQ(Device::CachePath(), (root_ / "xdgcache" / "tambrel").string());

  // The trailing slash is dropped: given/data/ comes back as given/data, so callers can append
  // "/name" without doubling it.
  Device::SetDataPath((root_ / "given" / "data/").string());
  Device::SetCachePath((root_ / "given" / "cache").string());
  EXPECT_EQ(Device::DataPath(), (root_ / "given" / "data").string());
  EXPECT_EQ(Device::CachePath(), (root_ / "given" / "cache").string());
  EXPECT_TRUE(fs::is_directory(root_ / "given" / "data"));
  EXPECT_TRUE(fs::is_directory(root_ / "given" / "cache"));
  // DataPath was not asked for while the variable decided, so its folder must not have appeared.
  // The xdgcache folder does exist by now, from the first CachePath call.
  EXPECT_FALSE(fs::exists(root_ / "xdg"));
}

TEST_F(DeviceTest, IdentifierIsMadeOnceAndKeptInTheDataFolder) {
  Device::SetDataPath((root_ / "a").string());
  const std::string id = Device::DeviceUniqueIdentifier();
  // regex_match has to cover the whole string, so this means exactly 32 lower-case hex digits with
  // nothing before or after them.
  EXPECT_TRUE(std::regex_match(id, std::regex("[0-9a-f]{32}"))) << id;
  EXPECT_EQ(Device::DeviceUniqueIdentifier(), id);
  // The file ends in a line break that the returned identifier doesn't have: 33 bytes on disk for
  // 32 characters.
  EXPECT_EQ(readFile(root_ / "a" / "deviceid"), id + "\n");

  // Pointing at the same folder again reads the kept one, as a later launch
  // would.
  Device::SetDataPath((root_ / "a").string());
  EXPECT_EQ(Device::DeviceUniqueIdentifier(), id);

  // Another device's folder has its own identifier.
  Device::SetDataPath((root_ / "b").string());
  const std::string other = Device::DeviceUniqueIdentifier();
  EXPECT_NE(other, id);
  EXPECT_TRUE(std::regex_match(other, std::regex("[0-9a-f]{32}")));
}

TEST_F(DeviceTest, DamagedIdentifierFileIsReplaced) {
  // Among the damaged texts are one that is too short, one of the right length with letters that
  // are no hex digits, and one of 32 hex digits in upper case. The last shows that the reader
  // takes lower case only and doesn't convert.
  for (const std::string damaged :
       {"", "abc", "ZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZ",
        "0123456789ABCDEF0123456789ABCDEF"}) {
    // Length alone would give both 32-character texts the same folder, so the first character is
    // added: they become d32Z and d320.
    const fs::path folder =
        root_ / ("d" + std::to_string(damaged.size()) + damaged.substr(0, 1));
    fs::create_directories(folder);
    // The unnamed stream closes at the end of the statement, so the text is on disk before Device
    // looks for it.
    std::ofstream(folder / "deviceid") << damaged;
    // Moving to another folder makes Device look at that folder's file. Without it, the identifier
    // from the previous round would be returned.
    Device::SetDataPath(folder.string());
    const std::string id = Device::DeviceUniqueIdentifier();
    EXPECT_TRUE(std::regex_match(id, std::regex("[0-9a-f]{32}"))) << damaged;
    EXPECT_EQ(readFile(folder / "deviceid"), id + "\n");
  }
}

// A pipe, a device or a huge file in place of the identifier is never waited on
// nor read without end, and never replaced: it may be the player's identity on
// a bad day. The run goes on under an identifier it keeps in memory.
TEST_F(DeviceTest, UnreadableIdentifierFileIsLeftAloneAndANewIdHoldsForTheRun) {
  struct Case {
    const char *name;
    // Puts the obstacle at the given path. It returns void because ASSERT_EQ in the fifo case
    // needs that, and a failure there leaves only the lambda, not the test.
    std::function<void(const fs::path &)> make;
  };
  const std::vector<Case> cases{
      {"fifo", [](const fs::path &p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); }},
      {"zero", [](const fs::path &p) { fs::create_symlink("/dev/zero", p); }},
      {"folder", [](const fs::path &p) { fs::create_directories(p); }},
      {"huge",
       [](const fs::path &p) {
         // The letter a is a valid hex digit, so the first 32 bytes look like an identifier and it
         // is the length of 1,048,576 bytes that rules the file out.
         std::ofstream(p) << std::string(1 << 20, 'a');
       }},
  };
  for (const Case &c : cases) {
    const fs::path folder = root_ / c.name;
    fs::create_directories(folder);
    c.make(folder / "deviceid");
    // symlink_status doesn't follow links, so the /dev/zero case is recorded as a link. Following
    // it would report the device behind it and miss a change to the link itself.
    const auto before = fs::symlink_status(folder / "deviceid").type();
    Device::SetDataPath(folder.string());
    const auto start = std::chrono::steady_clock::now();
    const std::string id = Device::DeviceUniqueIdentifier();
    // Opening a fifo for reading normally waits for a writer, and /dev/zero has no end, so a
    // careless read would hang before this line. The limit catches one that is merely very slow.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5))
        << c.name;
    EXPECT_TRUE(std::regex_match(id, std::regex("[0-9a-f]{32}"))) << c.name;
    // Nothing could be stored, so a second call has only the identifier in memory to return.
    EXPECT_EQ(Device::DeviceUniqueIdentifier(), id) << c.name;
    EXPECT_EQ(fs::symlink_status(folder / "deviceid").type(), before) << c.name;
  }
  // A rewritten file would still be a regular file and pass the type check above, so the size is
  // compared too: a stored identifier would leave 33 bytes.
  EXPECT_EQ(fs::file_size(root_ / "huge" / "deviceid"), 1u << 20);
}

TEST_F(DeviceTest, NameAndMemoryComeFromTheSystem) {
  char host[256] = {};
  // gethostname need not end a name it had to cut short. Keeping the last byte out of its reach
  // leaves a zero there.
  gethostname(host, sizeof(host) - 1);
  EXPECT_EQ(Device::DeviceName(), host);

  std::ifstream meminfo("/proc/meminfo");
  std::string key;
  long long kilobytes = 0;
  // The first line holds a label, a number and a unit, so two extractions give the label and the
  // number of kilobytes.
  meminfo >> key >> kilobytes;
  ASSERT_EQ(key, "MemTotal:");
  // Whole megabytes, rounded down: 16303428 kB gives 15921.
  EXPECT_EQ(Device::SystemMemorySize(), kilobytes / 1024);

  Device::SetSystemMemorySize(1536);
  EXPECT_EQ(Device::SystemMemorySize(), 1536);
  // Zero takes the set size away again, and the system's own figure returns.
  Device::SetSystemMemorySize(0);
  EXPECT_EQ(Device::SystemMemorySize(), kilobytes / 1024);
}

TEST(DeviceLanguage, LocalesGiveTheGamesLanguageNames) {
  struct Case {
    const char *locale;
    const char *name;
  };
  // The encoding and the @ part don't change the name, and the region matters only for Chinese,
  // where CN and SG give Simplified, TW and HK give Traditional, and a bare zh gives neither. The
  // older codes iw and in match he and id. A language outside the known names gives Unknown, while
  // C and POSIX count as English.
  for (const auto &c :
       std::vector<Case>{{"en_US.UTF-8", "English"},
                         {"vi_VN.UTF-8", "Vietnamese"},
                         {"fr_FR", "French"},
                         {"de_DE.UTF-8@euro", "German"},
                         {"pt_BR.UTF-8", "Portuguese"},
                         {"nl_BE", "Dutch"},
                         {"et_EE", "Estonian"},
                         {"nb_NO.UTF-8", "Norwegian"},
                         {"nn_NO", "Norwegian"},
                         {"sr_RS@latin", "Serbo-Croatian"},
                         {"hr_HR.UTF-8", "Serbo-Croatian"},
                         {"he_IL", "Hebrew"},
                         {"iw_IL", "Hebrew"},
                         {"id_ID", "Indonesian"},
                         {"in_ID", "Indonesian"},
                         {"zh_CN.UTF-8", "Chinese (Simplified)"},
                         {"zh_SG", "Chinese (Simplified)"},
                         {"zh_TW.UTF-8", "Chinese (Traditional)"},
                         {"zh_HK", "Chinese (Traditional)"},
                         {"zh", "Chinese"},
                         {"ja_JP.eucJP", "Japanese"},
                         {"ko_KR", "Korean"},
                         {"es-ES", "Spanish"},
                         {"C", "English"},
                         {"POSIX", "English"},
                         {"C.UTF-8", "English"},
                         {"", "English"},
                         {"lo_LA", "Unknown"},
                         {"hi_IN", "Unknown"}}) {
    EXPECT_EQ(Device::LanguageFromLocale(c.locale), c.name) << c.locale;
  }
}

TEST(DeviceLanguage, LocaleVariablesInPosixOrder) {
  // The machine running the tests may have these set, and either would hide LANG in the first
  // check.
  unsetenv("LC_ALL");
  unsetenv("LC_MESSAGES");
  setenv("LANG", "fr_FR.UTF-8", 1);
  EXPECT_EQ(Device::SystemLanguage(), "French");
  // Each step adds a stronger variable and leaves the weaker ones in place, so the changing answer
  // proves the order LC_ALL, LC_MESSAGES, LANG. It also shows that the environment is read again
  // on each call.
  setenv("LC_MESSAGES", "ru_RU.UTF-8", 1);
  EXPECT_EQ(Device::SystemLanguage(), "Russian");
  setenv("LC_ALL", "vi_VN.UTF-8", 1);
  EXPECT_EQ(Device::SystemLanguage(), "Vietnamese");
  Device::SetSystemLanguage("Thai");
  EXPECT_EQ(Device::SystemLanguage(), "Thai");
  Device::SetSystemLanguage("");
  EXPECT_EQ(Device::SystemLanguage(), "Vietnamese");
}

TEST(DeviceScreen, WindowSetsTheSize) {
  // These are the values before any window has reported its size, so they hold only in a process
  // where SetScreenSize hasn't run.
  EXPECT_EQ(Device::ScreenWidth(), 720);
  EXPECT_EQ(Device::ScreenHeight(), 1280);
  Device::SetScreenSize(1080, 1920);
  // One unusable side refuses the pair: the height of 500 is not taken either, and 1080 by 1920
  // stays.
  Device::SetScreenSize(0, 500);
  EXPECT_EQ(Device::ScreenWidth(), 1080);
  EXPECT_EQ(Device::ScreenHeight(), 1920);
}

TEST(DeviceOpenURL, RecordingAndHeadlessRunsOnlyLog) {
  Log::StartCapture();
  Device::SetRecordOpenURL(true);
  EXPECT_TRUE(Device::OpenURL(
      "https://play.google.com/store/apps/details?id=com.example"));
  Device::SetRecordOpenURL(false);
  // Recording is off by now, so the second link goes through the headless branch alone. It is
  // still logged and listed by OpenedURLs.
  Device::SetHeadless(true);
  EXPECT_TRUE(
      Device::OpenURL("mailto:help@example.com?subject=Support Tambrel"));
  EXPECT_EQ(Device::OpenedURLs(),
            (std::vector<std::string>{
                "https://play.google.com/store/apps/details?id=com.example",
                "mailto:help@example.com?subject=Support Tambrel"}));
  // The whole captured list is compared, so an extra log line or another order fails as well.
  EXPECT_EQ(
      Log::Captured(),
      (std::vector<std::string>{
          "OpenURL: https://play.google.com/store/apps/details?id=com.example",
          "OpenURL: mailto:help@example.com?subject=Support Tambrel"}));
}

TEST(DeviceOpenURL, OnlyWebAndMailLinksAreOpened) {
  Log::StartCapture();
  Device::SetRecordOpenURL(true);
  const size_t openedBefore = Device::OpenedURLs().size();
  // These cover schemes other than web and mail, text a launcher could take for an option, links
  // with nothing after the scheme, and mail links without a full address or with fields such as
  // attach and cc.
  for (const std::string url :
       {"", "file:///etc/passwd", "javascript:alert(1)", "--help",
        "-a https://x", "ftp://example.com/x", "https://",
        "mailto:", "example.com/page", "/usr/bin/xterm",
        "mailto:help@example.com?attach=/etc/passwd",
        "mailto:help@example.com?subject=Hi&attachment=%2Fetc%2Fpasswd",
        "mailto:help@example.com?subject=Hi&cc=other@example.com",
        "mailto:?subject=Hi", "mailto:nobody"}) {
    EXPECT_FALSE(Device::OpenURL(url)) << url;
    EXPECT_TRUE(Log::Contains("OpenURL refused: " + url)) << url;
  }
  // A served link with a line break is refused, and its log line stays one
  // line: the break is written as an escape, never as a new line.
  EXPECT_FALSE(Device::OpenURL("https://example.com/\nForged: line"));
  // The text looked for holds a backslash and the letter n, two characters, not a line break.
  EXPECT_TRUE(Log::Contains("OpenURL refused: https://example.com/\\nForged: line"));
  for (const std::string &line : Log::Captured())
    EXPECT_EQ(line.find('\n'), std::string::npos) << line;
  // A refused link must leave no trace in the opened list, even while recording is on.
  EXPECT_EQ(Device::OpenedURLs().size(), openedBefore);
  // The scheme is matched in either case, and subject and body are accepted as mail fields.
  for (const std::string url :
       {"HTTP://Example.com/Page", "mailto:help@example.com",
        "mailto:help@example.com?subject=Support%20Tambrel&body=Hello"})
    EXPECT_TRUE(Device::OpenURL(url)) << url;
}

TEST_F(DeviceTest, OpenURLPassesTheLinkAsOneArgumentWithoutAShell) {
  // A stand-in xdg-open on PATH that writes down what it was given.
  const fs::path bin = root_ / "bin";
  fs::create_directories(bin);
  const fs::path out = root_ / "args.txt";
  {
    std::ofstream script(bin / "xdg-open");
    // The script writes the argument count and the first argument to a .part file and then renames
    // it. The test waits for args.txt to exist, so the file must appear complete and not half
    // written.
    script << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > \"" << out.string()
           << ".part\"\nmv \"" << out.string() << ".part\" \"" << out.string()
           << "\"\n";
  }
  fs::permissions(bin / "xdg-open", fs::perms::owner_all);
  setenv("PATH", (bin.string() + ":/usr/bin:/bin").c_str(), 1);
  Device::SetRecordOpenURL(false);
  Device::SetHeadless(false);

  // A shell would split this link at the space and the ampersand, run touch after the semicolon
  // and expand $(id). Passed as one argument, it arrives unchanged.
  const std::string url = "https://example.com/a b;touch " +
                          (root_ / "pwned").string() + "&x=$(id)";
  ASSERT_TRUE(Device::OpenURL(url));
  // The opener may still be running when OpenURL returns, so the result is polled for, with 5000
  // waits of at least 1 ms each.
  for (int i = 0; i < 5000 && !fs::exists(out); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_EQ(readFile(out), "1\n" + url + "\n");
  EXPECT_FALSE(fs::exists(root_ / "pwned"));
}

TEST_F(DeviceTest, OpenURLReportsAMissingOpener) {
  // The only folder on PATH is empty, so there is no xdg-open to find.
  setenv("PATH", root_.c_str(), 1);
  Device::SetRecordOpenURL(false);
  Device::SetHeadless(false);
  Log::StartCapture();
  EXPECT_FALSE(Device::OpenURL("https://example.com/"));
  EXPECT_TRUE(Log::Contains("OpenURL failed: https://example.com/"));
}

TEST_F(DeviceTest, IsInsideResolvesDotsAndLinks) {
  const fs::path base = root_ / "data";
  fs::create_directories(base / "songs");
  fs::create_directories(root_ / "elsewhere");
  // The link lies inside the base but leads out of it, so comparing the text of the paths would
  // wrongly accept data/link/x.
  fs::create_symlink(root_ / "elsewhere", base / "link");
  const std::string b = base.string();
  struct Case {
    std::string path;
    bool inside;
  };
  // A path need not exist to be inside, but the base itself doesn't count. data2/x shares the
  // leading letters of data without being in it, and songs/../../elsewhere/x climbs two levels and
  // ends beside the base.
  for (const auto &c :
       std::vector<Case>{{b + "/abc.mid", true},
                         {b + "/songs/abc.mp3", true},
                         {b + "/new/folder/file", true},
                         {b + "/./songs/../abc.mid", true},
                         {b, false},
                         {b + "/", false},
                         {b + "/..", false},
                         {b + "/../data2/x", false},
                         {b + "2/x", false},
                         {b + "/songs/../../elsewhere/x", false},
                         {b + "/link/x", false},
                         {"/etc/passwd", false},
                         {"", false}}) {
    EXPECT_EQ(Device::IsInside(b, c.path), c.inside) << c.path;
    EXPECT_EQ(Device::IsInside(b + "/", c.path), c.inside)
        << c.path << " (base with /)";
  }

  // Relative paths are read from the working folder, as file calls read them.
  fs::current_path(base);
  // Read from the base, this becomes data/songs/x.mid, while ../x.mid lands one level above.
  EXPECT_TRUE(Device::IsInside(b, "songs/x.mid"));
  EXPECT_FALSE(Device::IsInside(b, "../x.mid"));
}

} // namespace
