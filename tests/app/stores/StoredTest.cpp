// Stored and libFile: launches, unreadable files, the keyed merge write, defaults and the catalogues.
#include "StoreFixture.h"

#include "app/store/ConfigApp.h"
#include "app/store/Global.h"
#include "app/store/Language.h"
#include "app/store/Stored.h"

#include <sys/stat.h>

#include <functional>

using platform::JSONNode;

namespace {

// Tests how Stored and libFile keep app data, settings and catalogues as encrypted JSON in the
// data folder. Load reads the app data and settings, fills in defaults, counts the launch and
// writes the result back, once per process. A missing file gets defaults, a corrupt one is copied
// aside before it is replaced, and an unreadable one is never written over. Saving with a key
// merges that key into the file, while saving without one writes all of memory. The state is
// static, so tests reset isLoad and the nodes to imitate another launch.
class StoredTest : public StoreFixture {};

// What a launch leaves in the app-data file, as compact JSON of the keys that matter.
std::string launchKeys(const JSONNode& app)
{
    // Keys are added in a fixed order, because the tests compare the text and JSON objects print
    // in insertion order.
    JSONNode picked = JSONNode::NewObject();
    for (const char* key :
         {"versionCodeInstall", "countPlayApp", "User", "numDiamonds", "numExp", "LevelUnlockAdventure"})
        picked.Add(key, app.Get(key));
    return picked.ToString();
}

std::string cipherText(const std::string& plain, const std::string& key = "")
{
    // The result is used without a check, so pass only a key that Encrypt accepts; one of the
    // wrong length gives no bytes.
    Library::Bytes bytes = *Library::Crypto::Encrypt(plain, key);
    return std::string(bytes.begin(), bytes.end());
}

} // namespace

TEST_F(StoredTest, FileNamesAreDigestsOfFixedTexts)
{
    EXPECT_EQ(Stored::filenameDataApp, Library::Md5::Hash("dataapp.dat"));
    EXPECT_EQ(Stored::filenameDataSetting, Library::Md5::Hash("datasetting.dat"));
    // Catalogue names carry a suffix after the digest, unlike the app data and settings names.
    EXPECT_EQ(Stored::filenameDataSongs, Library::Md5::Hash("data_songs") + "dss");
    EXPECT_EQ(Stored::filenameDataSongsAdventure, Library::Md5::Hash("data_songs_adventure") + "dsa");
    // PathOf only joins the folder and the name; it does no hashing, so callers pass the final
    // file name.
    EXPECT_EQ(Library::libFile::PathOf("x"), (root / "data" / "x").string());
}

TEST_F(StoredTest, FirstLaunchWritesTheDefaults)
{
    Stored::Load();
    // The launch is counted in the same Load that creates the file, so the count starts at 1 and
    // not 0.
    EXPECT_EQ(launchKeys(readFile(Stored::filenameDataApp)),
              R"({"versionCodeInstall":19,"countPlayApp":1,"User":{},"numDiamonds":0,"numExp":0,)"
              R"("LevelUnlockAdventure":1})");
    EXPECT_EQ(readFile(Stored::filenameDataSetting).ToString(),
              R"({"volumeMusic":1,"volumeSound":1,"language":"en"})");
    EXPECT_EQ(Stored::GetLanguage(), "en");
    EXPECT_TRUE(Stored::isLoad);
}

TEST_F(StoredTest, SecondLaunchCountsAndKeepsTheInstallVersion)
{
    // The install version 17 differs from the running version set below, so overwriting it would
    // show.
    writeFile(Stored::filenameDataApp, R"({"versionCodeInstall":17,"countPlayApp":1,"numDiamonds":"NTA="})");
    ConfigApp::VersionCode = 21;
    Stored::Load();
    // If this call counted too, the file would show 3 launches and not 2.
    Stored::Load(); // a second call in one process does nothing
    JSONNode app = readFile(Stored::filenameDataApp);
    EXPECT_EQ(app.Get("countPlayApp").AsInt(), 2);
    EXPECT_EQ(app.Get("versionCodeInstall").AsInt(), 17);
    EXPECT_EQ(app.Get("numDiamonds").Value(), "NTA=");
    EXPECT_EQ(Stored::GetDataApp("countPlayApp").AsInt(), 2);
}

TEST_F(StoredTest, ExtraKeysOfTheFilesSurvive)
{
    writeFile(Stored::filenameDataApp, R"({"countPlayApp":4,"futureKey":{"a":[1,2]}})");
    writeFile(Stored::filenameDataSetting, R"({"volumeMusic":0.25,"language":"vi","other":true})");
    Stored::Load();
    EXPECT_EQ(readFile(Stored::filenameDataApp).Get("futureKey").ToString(), R"({"a":[1,2]})");
    // The missing volumeSound is filled in with its default, while the stored volume, language and
    // unknown key keep their values.
    EXPECT_EQ(readFile(Stored::filenameDataSetting).ToString(),
              R"({"volumeMusic":0.25,"volumeSound":1,"language":"vi","other":true})");
    EXPECT_EQ(Stored::GetLanguage(), "vi");
}

TEST_F(StoredTest, CorruptAppDataCountsAsAbsentAndIsRewritten)
{
    const std::string stored = R"({"countPlayApp":7,"versionCodeInstall":3})";
    const std::string whole = cipherText(stored);
    struct Case {
        const char* name;
        std::string bytes;
        const char* logged; // a fragment of the logged cipher error, or nothing
    };
    // Cutting five bytes leaves a partial cipher block. Text that is not JSON still decrypts well,
    // so no cipher error is expected for it and the failure comes later, in parsing.
    for (const Case& c : std::vector<Case>{
             {"cut short", whole.substr(0, whole.size() - 5), "Error: "},
             {"zero length", "", "cipherText"},
             {"wrong key", cipherText(stored, "00000000000000000000000000000000"), "Error: "},
             {"not JSON", cipherText("this is no json"), nullptr},
         }) {
        SCOPED_TRACE(c.name);
        // Without this reset, Load would return at once from the second case on.
        Stored::isLoad = false;
        Stored::DataApp = JSONNode::NewObject();
        platform::Log::StartCapture();
        writeRaw(Stored::filenameDataApp, c.bytes);
        Stored::Load();
        if (c.logged)
            EXPECT_TRUE(platform::Log::Contains(c.logged));
        JSONNode app = readFile(Stored::filenameDataApp);
        // The 7 launches in the damaged file are not carried on: the count restarts at 1, as on a
        // first launch.
        EXPECT_EQ(app.Get("countPlayApp").AsInt(), 1);
        EXPECT_EQ(app.Get("versionCodeInstall").AsInt(), 19);
        EXPECT_EQ(app.Get("LevelUnlockAdventure").AsInt(), 1);
    }
}

TEST_F(StoredTest, ACorruptFileIsCopiedBesideItBeforeTheDefaultsReplaceIt)
{
    const std::string whole = cipherText(R"({"countPlayApp":7,"numDiamonds":"NTA="})");
    struct Case {
        const char* name;
        std::string bytes;
    };
    const std::vector<Case> cases = {
        {"cut short", whole.substr(0, whole.size() - 5)},
        {"wrong key", cipherText(R"({"countPlayApp":7})", "00000000000000000000000000000000")},
        {"not JSON", cipherText("this is no json")},
        {"an array, not an object", cipherText(R"([{"countPlayApp":7}])")},
    };
    // Each launch keeps its own copy: a later bad file never replaces an earlier one's bytes.
    const std::vector<std::string> copies = {".bad", ".bad2", ".bad3", ".bad4"};
    // The data folder is not cleared between cases, so the copies pile up: case 0 goes to .bad,
    // case 1 to .bad2 and so on.
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        Stored::isLoad = false;
        Stored::DataApp = JSONNode::NewObject();
        writeRaw(Stored::filenameDataApp, cases[i].bytes);
        Stored::Load();
        // The raw bytes are compared, as the copy must hold the file as found and not a repaired
        // form of it.
        EXPECT_EQ(readRaw(Stored::filenameDataApp + copies[i]), cases[i].bytes);
        EXPECT_TRUE(platform::Log::Contains("its bytes are kept in"));
        EXPECT_EQ(readFile(Stored::filenameDataApp).Get("countPlayApp").AsInt(), 1);
    }
    // A zero-length file holds nothing to keep.
    Stored::isLoad = false;
    writeRaw(Stored::filenameDataSetting, "");
    Stored::Load();
    EXPECT_FALSE(exists(Stored::filenameDataSetting + ".bad"));
    EXPECT_EQ(readFile(Stored::filenameDataSetting).Get("volumeMusic").AsInt(), 1);
}

TEST_F(StoredTest, ACorruptFileThatCannotBeCopiedIsLeftAlone)
{
    const std::string bytes = cipherText("this is no json");
    writeRaw(Stored::filenameDataApp, bytes);
    writeRaw(Stored::filenameDataApp + ".bad", "earlier");
    // With .bad and .bad2 to .bad100 all taken, there is no name left for another copy.
    for (int i = 2; i <= 100; ++i)
        writeRaw(Stored::filenameDataApp + ".bad" + std::to_string(i), "earlier");
    Stored::Load();
    Stored::SaveDataApp("IdMusicPlayLast", JSONNode("3"));
    // Both the keyed and the full save must hold back here, or the only copy of these bytes would
    // be lost.
    Stored::SaveDataApp();
    EXPECT_TRUE(platform::Log::Contains("copies are there already"));
    EXPECT_EQ(readRaw(Stored::filenameDataApp), bytes);
    EXPECT_EQ(readRaw(Stored::filenameDataApp + ".bad"), "earlier");
    // The value still lives in memory, so the run goes on with it although it is not saved.
    EXPECT_EQ(Stored::DataApp.Get("IdMusicPlayLast").Value(), "3");
}

TEST_F(StoredTest, FilesThatCannotBeReadAreKeptAndTheRunUsesDefaults)
{
    namespace fs = std::filesystem;
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> make;
        const char* logged;
    };
    // Returns a function that makes the link later, once the path for the case is known. It keeps
    // only the pointer, which is fine for the literals passed here.
    auto link = [](const char* target) {
        return [target](const fs::path& p) { fs::create_symlink(target, p); };
    };
    // Opening a pipe without a writer can wait for ever and /dev/zero never ends, so both must be
    // turned away by file type before any read. /proc/self/mem counts as a regular file and fails
    // only when it is read.
    for (const Case& c : std::vector<Case>{
             {"a folder", [](const fs::path& p) { fs::create_directory(p); }, "it is a folder"},
             {"a pipe with no writer", [](const fs::path& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); },
              "it is not a regular file"},
             {"a link to an endless device", link("/dev/zero"), "it is not a regular file"},
             {"a read error", link("/proc/self/mem"), "Input/output error"},
             {"a file larger than any the game writes",
              [](const fs::path& p) {
                  std::ofstream(p, std::ios::binary) << "x";
                  // One byte over 64 MiB, the first size to be refused. Resizing sets the length
                  // without writing out all that data.
                  fs::resize_file(p, 64u * 1024 * 1024 + 1);
              },
              "it is larger than any file the game writes"},
         }) {
        SCOPED_TRACE(c.name);
        for (const std::string& name : {Stored::filenameDataApp, Stored::filenameDataSetting}) {
            // The previous case may have left a folder, pipe or link here, and the next one cannot
            // be made over it.
            fs::remove_all(dataFile(name));
            c.make(dataFile(name));
        }
        // symlink_status looks at the link itself, so a link replaced by an ordinary file would
        // show up as a changed type.
        const auto appType = fs::symlink_status(dataFile(Stored::filenameDataApp)).type();
        Stored::isLoad = false;
        Stored::DataApp = JSONNode::NewObject();
        Stored::DataSetting = JSONNode::NewObject();
        platform::Log::StartCapture();

        Stored::Load();
        // Two keyed saves and a full one: each must leave the unreadable file in place.
        Stored::SaveDataApp("IdMusicPlayLast", JSONNode("3"));
        Stored::SaveDataSetting("volumeMusic", 0.5);
        Stored::SaveDataApp();

        EXPECT_TRUE(platform::Log::Contains(c.logged));
        EXPECT_TRUE(platform::Log::Contains("is kept as it is; this run uses the defaults"));
        EXPECT_EQ(Stored::DataApp.Get("countPlayApp").AsInt(), 1);
        EXPECT_EQ(Stored::DataApp.Get("IdMusicPlayLast").Value(), "3");
        EXPECT_EQ(Stored::GetLanguage(), "en");
        EXPECT_EQ(fs::symlink_status(dataFile(Stored::filenameDataApp)).type(), appType);
        EXPECT_EQ(fs::symlink_status(dataFile(Stored::filenameDataSetting)).type(), appType);
        // The file reads as Unreadable and not Corrupt, which is what keeps it from being copied
        // aside and replaced.
        EXPECT_EQ(Library::libFile::ReadFileJson(Stored::filenameDataApp).status,
                  Library::libFile::FileRead::Status::Unreadable);
    }
}

TEST_F(StoredTest, ReadsTellAMissingFileFromACorruptOneAndAGoodOne)
{
    using Status = Library::libFile::FileRead::Status;
    writeFile("good", R"({"a":1})");
    // Seven bytes are less than one 16-byte cipher block, so decryption has to fail.
    writeRaw("cut", cipherText(R"({"a":1})").substr(0, 7));
    writeRaw("empty", "");
    // An empty file counts as Corrupt and not Missing, because the file does exist.
    for (const auto& [name, status] :
         std::vector<std::pair<std::string, Status>>{{"good", Status::Ok},
                                                     {"missing", Status::Missing},
                                                     {"cut", Status::Corrupt},
                                                     {"empty", Status::Corrupt}}) {
        Library::libFile::FileRead read = Library::libFile::ReadFileJson(name);
        EXPECT_EQ(read.status, status) << name;
        // The data is none for each status but Ok, so callers should look at the status first.
        EXPECT_EQ(read.data.IsNone(), status != Status::Ok) << name;
    }
}

TEST_F(StoredTest, KeyedSaveWritesOnlyItsKeyWhileTheFileIsReadable)
{
    struct Case {
        const char* name;
        bool fileExists;
        const char* expectedFile;
    };
    // With a file present only y is merged in, so x, which was set in memory alone, stays out.
    // Without a file there is nothing to merge into, and all of memory is written, x included.
    for (const Case& c : std::vector<Case>{
             {"file present", true, R"({"kept":true,"y":1})"},
             {"file missing", false, R"({"kept":true,"x":5,"y":1})"},
         }) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(dataFile(Stored::filenameDataApp));
        Stored::DataApp = JSONNode::Parse(R"({"kept":true})");
        // This writes {"kept":true} before x is set, which is why the file does not know x.
        if (c.fileExists)
            Stored::SaveDataApp();
        Stored::SetDataApp("x", 5);
        Stored::SaveDataApp("y", 1);
        EXPECT_EQ(readFile(Stored::filenameDataApp).ToString(), c.expectedFile);
        EXPECT_EQ(Stored::DataApp.ToString(), R"({"kept":true,"x":5,"y":1})");
    }
}

TEST_F(StoredTest, KeyedSettingsSaveMergesIntoTheFileToo)
{
    Stored::Load();
    // Changes memory only; the keyed save of another setting must not carry it into the file.
    Stored::SetDataSetting("volumeSound", 0);
    Stored::SaveDataSetting("volumeMusic", 0.5);
    EXPECT_EQ(readFile(Stored::filenameDataSetting).ToString(),
              R"({"volumeMusic":0.5,"volumeSound":1,"language":"en"})");
    // The full save writes all the settings in memory, and so the 0 set earlier reaches the file
    // at last.
    Stored::SaveDataSetting();
    EXPECT_EQ(readFile(Stored::filenameDataSetting).Get("volumeSound").AsInt(), 0);
}

TEST_F(StoredTest, DefaultsResetOnlyTheirOwnKeys)
{
    Stored::Load();
    Stored::SaveDataApp("IdMusicPlayLast", "3");
    Stored::SaveDataApp("isShowRateApp", true);
    Stored::SaveDataApp("numJewelsDevice", 40);
    Stored::SaveDataApp("User", JSONNode::Parse(R"({"UserId":"9"})"));
    Stored::SaveDataApp("numDiamonds", "MTA=");
    Stored::SaveDataApp("LevelUnlockAdventure", 6);
    // Six keys go back to their defaults: User, numDiamonds and LevelUnlockAdventure lose the
    // values saved above, while the last three keys in the expected text are left alone.
    Stored::SetDefaultDataApp();
    Stored::SaveDataApp();
    EXPECT_EQ(readFile(Stored::filenameDataApp).ToString(),
              R"({"versionCodeInstall":19,"countPlayApp":1,"User":{},"numDiamonds":0,"numExp":0,)"
              R"("LevelUnlockAdventure":1,"IdMusicPlayLast":"3","isShowRateApp":true,"numJewelsDevice":40})");
}

TEST_F(StoredTest, GetDataAppIsTheLiveNode)
{
    Stored::Load();
    // Writing through the returned node changes DataApp itself; no SetDataApp call is needed.
    Stored::GetDataApp("User")["UserName"] = "kite";
    // Assigning to a key that does not exist yet creates it.
    Stored::GetDataApp("fresh") = 3;
    EXPECT_EQ(Stored::DataApp.Get("User").ToString(), R"({"UserName":"kite"})");
    EXPECT_EQ(Stored::DataApp.Get("fresh").AsInt(), 3);
    // Merely reading an absent key gives null and does not add it to the app data.
    EXPECT_TRUE(Stored::GetDataApp("absent") == nullptr);
    EXPECT_FALSE(Stored::DataApp.HasKey("absent"));
}

TEST_F(StoredTest, CataloguesComeFromTheCacheElseTheShippedSnapshot)
{
    struct Case {
        const char* name;
        const char* shipped; // nullptr: no resource
        const char* cached;  // nullptr: no cache file
        const char* expected;
    };
    // isLoad always ends up false, whatever the source held. It is changed in place where the
    // cache has it as true, and added at the end where it is absent. With neither source the
    // catalogue stays null.
    for (const Case& c : std::vector<Case>{
             {"neither", nullptr, nullptr, "null"},
             {"shipped only", R"({"data":[{"IdMusic":"1"}]})", nullptr,
              R"({"data":[{"IdMusic":"1"}],"isLoad":false})"},
             {"cache wins", R"({"data":[{"IdMusic":"1"}]})", R"({"isLoad":true,"data":[{"IdMusic":"2"}]})",
              R"({"isLoad":false,"data":[{"IdMusic":"2"}]})"},
             {"cache only", nullptr, R"({"data":[]})", R"({"data":[],"isLoad":false})"},
         }) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(root / "assets" / "Data");
        std::filesystem::remove(dataFile(Stored::filenameDataSongs));
        std::filesystem::remove(dataFile(Stored::filenameDataSongsAdventure));
        // Both catalogues are static, so a result from the case before could otherwise pass for
        // this one's.
        Global::dataLoadSongs = JSONNode();
        Global::dataLoadSongsAdventure = JSONNode();
        if (c.shipped) {
            // The same content serves both catalogues, so one expected text covers the two.
            writeAsset("Data/data", c.shipped);
            writeAsset("Data/dataadventure", c.shipped);
        }
        if (c.cached) {
            writeFile(Stored::filenameDataSongs, c.cached);
            writeFile(Stored::filenameDataSongsAdventure, c.cached);
        }
        Stored::CopyDataFiles();
        EXPECT_EQ(Global::dataLoadSongs.ToString(), c.expected);
        EXPECT_EQ(Global::dataLoadSongsAdventure.ToString(), c.expected);
    }
}

TEST_F(StoredTest, SavedCataloguesReadBackAsTheCache)
{
    Stored::SaveDataSongs(); // none: nothing written
    EXPECT_FALSE(exists(Stored::filenameDataSongs));
    Global::dataLoadSongs = JSONNode::Parse(R"({"data":[{"IdMusic":"8"}],"date":"d"})");
    Global::dataLoadSongsAdventure = JSONNode::Parse(R"({"data":[{"IdMusic":"108"}]})");
    Stored::SaveDataSongs();
    Stored::SaveDataSongsAdventure();
    // The saved text is the catalogue as it stood in memory; isLoad is added on loading, not on
    // saving.
    EXPECT_EQ(readFile(Stored::filenameDataSongs).ToString(), R"({"data":[{"IdMusic":"8"}],"date":"d"})");
    EXPECT_EQ(readFile(Stored::filenameDataSongsAdventure).ToString(), R"({"data":[{"IdMusic":"108"}]})");
}

TEST_F(StoredTest, SaveIsTheRawCipherTextAndLeavesNoTemporaryFile)
{
    Stored::Load();
    std::string raw = readRaw(Stored::filenameDataApp);
    // Nothing is put before or after the cipher text, so the size is a whole number of 16-byte
    // blocks.
    EXPECT_EQ(raw.size() % 16, 0u);
    EXPECT_EQ(Library::Crypto::Decrypt(Library::Bytes(raw.begin(), raw.end())), Stored::DataApp.ToString());
    // File names here are bare digests without a dot, so a leftover .tmp would be seen by its
    // extension.
    for (const auto& entry : std::filesystem::directory_iterator(root / "data"))
        EXPECT_EQ(entry.path().extension(), "") << entry.path();
}

TEST_F(StoredTest, AFailedEncryptionLeavesThePreviousFile)
{
    writeFile("f", R"({"a":1})");
    // A key of this length cannot be used, so encryption fails before anything is written.
    platform::Settings::Set("ENCRYPT_KEY", "short");
    EXPECT_FALSE(Library::libFile::SaveFileJson("f", JSONNode::Parse(R"({"a":2})")));
    EXPECT_TRUE(platform::Log::Contains("Error: "));
    // The first file was written under the normal settings, so they must be back before it is
    // read.
    platform::Settings::Reset();
    EXPECT_EQ(readFile("f").ToString(), R"({"a":1})");
}

TEST_F(StoredTest, AFileThatCannotBeWrittenLeavesThePreviousOneAndSaysSo)
{
    writeFile(Stored::filenameDataApp, R"({"countPlayApp":4})");
    // A folder where the save is first written: nothing can be written beside the file.
    std::filesystem::create_directory(dataFile(Stored::filenameDataApp + ".tmp"));
    // The new file is first written under the .tmp name, which the folder blocks, so the real file
    // is never touched.
    Stored::SaveDataApp("IdMusicPlayLast", JSONNode("3"));
    EXPECT_TRUE(platform::Log::Contains("Error: cannot write " + dataFile(Stored::filenameDataApp).string()));
    EXPECT_EQ(readFile(Stored::filenameDataApp).ToString(), R"({"countPlayApp":4})");
    EXPECT_TRUE(std::filesystem::is_directory(dataFile(Stored::filenameDataApp + ".tmp")));
}

TEST_F(StoredTest, TheFirstLanguageFollowsTheDeviceAndTheStoredOneIsAppliedAtLaunch)
{
    std::filesystem::create_directories(root / "assets" / "Language");
    std::ofstream(root / "assets" / "Language" / "en.json") << R"({"txt_ok":"OK","txt_cancel":"Cancel"})";
    // This table leaves out txt_cancel on purpose, for the fallback to English checked at the end.
    std::ofstream(root / "assets" / "Language" / "vi.json") << R"({"txt_ok":"Đồng ý"})";
    struct Case {
        const char* device;
        const char* chosen;
        const char* ok;
    };
    // Vietnamese has a table of its own; Portuguese has none here and falls back to English.
    for (const Case& c : std::vector<Case>{{"Vietnamese", "vi", "Đồng ý"}, {"Portuguese", "en", "OK"}}) {
        platform::Device::SetSystemLanguage(c.device);
        // Choosing the default also applies the language, so the text table answers in it straight
        // away.
        Stored::SetDefaultDataSetting();
        EXPECT_EQ(Stored::GetLanguage(), c.chosen) << c.device;
        EXPECT_EQ(Language::Get("txt_ok"), c.ok) << c.device;
    }
    // A stored choice wins over the device's language, and a key the table lacks reads in English.
    platform::Device::SetSystemLanguage("English");
    // The file names only the language, and differs from the device's English, so it is clear
    // which one wins.
    writeFile(Stored::filenameDataSetting, R"({"language":"vi"})");
    Stored::Load();
    EXPECT_EQ(Stored::GetLanguage(), "vi");
    EXPECT_EQ(Language::Get("txt_ok"), "Đồng ý");
    EXPECT_EQ(Language::Get("txt_cancel"), "Cancel");
    // The device language is static, so it is put back for the tests that follow.
    platform::Device::SetSystemLanguage("");
}
