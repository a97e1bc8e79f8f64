// Settings: how the settings files lay over one another, how a bad one stops the load, typed reads.
#include "platform/json/Settings.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

using platform::JSONNode;
using platform::Settings;
namespace fs = std::filesystem;

namespace {

// Gives each test a scratch directory of its own and an empty store. Settings is reached through
// static calls, so a value set by one test would still be there for the next one in the same
// process unless SetUp cleared it. Tests build their files with write(), hand the returned paths
// to Settings::Load and then read values back through the typed getters.
class SettingsTest : public ::testing::Test {
protected:
    fs::path root;

    void SetUp() override {
        root = fs::temp_directory_path() /
               ("tambrel-settings-" +
                std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // A run that died before TearDown may have left this directory behind, since its name
        // depends on the test name alone. Clearing it first keeps old files out of the cases that
        // expect a missing one.
        fs::remove_all(root);
        fs::create_directories(root);
        Settings::Reset();
    }
    void TearDown() override { fs::remove_all(root); }

    // Creates the parent folders, so callers can pass nested paths. The stream is a temporary that
    // closes at the end of its statement, so the text is on disk before the path is returned and
    // Load can open it.
    std::string write(const fs::path& relative, const std::string& text) {
        const fs::path path = root / relative;
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
        return path.string();
    }
};

} // namespace

TEST_F(SettingsTest, LaterFilesOverrideOnlyTheKeysTheyHold) {
    const std::string defaults =
        write("share/config/tambrel.json", R"({"A":"shipped","B":"shipped","C":"shipped"})");
    const std::string mine = write("home/tambrel.json", R"({"B":"operator","C":"operator"})");
    const std::string flag = write("run.json", R"({"C":"flag"})");
    std::string error;
    // The list order is the precedence. C stands in all three files and ends as "flag", B in two
    // and ends as "operator", and A only in the first, so it stays "shipped".
    ASSERT_TRUE(Settings::Load({defaults, mine, flag}, error)) << error;
    EXPECT_EQ(Settings::LoadedFiles(), (std::vector<std::string>{defaults, mine, flag}));
    EXPECT_EQ(Settings::GetString("A"), "shipped");
    EXPECT_EQ(Settings::GetString("B"), "operator");
    EXPECT_EQ(Settings::GetString("C"), "flag");
}

TEST_F(SettingsTest, OverrideMergesObjectsAndReplacesTheRest) {
    const std::string base = write(
        "config/tambrel.json",
        R"({"X_API_KEY":"base","UrlServers":[{"name":"sv2"},{"name":"sv1"}],"sdk":{"ads":{"readyAfter":3,"reward":true},"facebook":{"ok":true}}})");
    const std::string local = write(
        "local.json", R"({"UrlServers":[{"name":"only"}],"sdk":{"ads":{"readyAfter":"0.5"}},"Extra":1})");
    std::string error;
    ASSERT_TRUE(Settings::Load({base, local}, error)) << error;
    ASSERT_EQ(Settings::LoadedFiles().size(), 2u);
    EXPECT_EQ(Settings::LoadedFiles()[1], local);
    EXPECT_EQ(Settings::GetString("X_API_KEY"), "base");
    // Arrays are not merged by position: the two servers of the base give way to the single entry
    // of the override.
    EXPECT_EQ(Settings::Get("UrlServers").ToString(), R"([{"name":"only"}])");
    // "sdk" is an object in both files, so the merge goes down level by level. "readyAfter"
    // changes from the number 3 to the string "0.5", while its neighbour "reward" and the whole
    // "facebook" block survive.
    EXPECT_EQ(Settings::Get("sdk").ToString(),
              R"({"ads":{"readyAfter":"0.5","reward":true},"facebook":{"ok":true}})");
    // The dots step into nested objects, and a string that holds a number reads as that number.
    // The fallback 9 matches neither file, so a failed lookup would show.
    EXPECT_DOUBLE_EQ(Settings::GetDouble("sdk.ads.readyAfter", 9), 0.5);
    EXPECT_TRUE(Settings::GetBool("sdk.facebook.ok", false));
    EXPECT_EQ(Settings::GetInt("Extra"), 1);
}

TEST_F(SettingsTest, ABadFileStopsTheLoadWithOneLineNamingItAndNoValue) {
    const std::string base = write("config/tambrel.json", R"({"ENCRYPT_KEY":"SECRET-IN-BASE"})");
    fs::create_directories(root / "folder.json");
    struct Case {
        std::string file;
        std::string reason;
    };
    // A pipe given as --config is refused at once instead of waiting for a writer; a link to a
    // device is no settings file.
    auto fifo = [&](const char* name) {
        // Mode 0600 lets the owner read the pipe, so the refusal expected below comes from the
        // kind of file and not from its permissions.
        const std::string path = (root / name).string();
        EXPECT_EQ(::mkfifo(path.c_str(), 0600), 0);
        return path;
    };
    // Reading this device never reaches an end, so a loader that followed the link and read it
    // whole would not return.
    fs::create_symlink("/dev/zero", root / "zero.json");
    // The write calls run while the list is built, so the files exist before the first case loads.
    // The array is valid JSON and is refused only because its top level is no object.
    for (const Case& c : std::vector<Case>{
             {(root / "nowhere.json").string(), "no such file"},
             {write("broken.json", R"({"ENCRYPT_KEY":"SECRET-IN-BROKEN")"), "not a JSON object"},
             {write("array.json", R"(["SECRET-IN-ARRAY"])"), "not a JSON object"},
             {write("text.json", "SECRET-IN-TEXT"), "not a JSON object"},
             {write("empty.json", ""), "not a JSON object"},
             {(root / "folder.json").string(), "cannot be read"},
             {fifo("pipe.json"), "cannot be read"},
             {(root / "zero.json").string(), "cannot be read"}}) {
        SCOPED_TRACE(c.file);
        // As the override of good defaults, and as the defaults themselves.
        for (const std::vector<std::string>& files :
             {std::vector<std::string>{base, c.file}, std::vector<std::string>{c.file}}) {
            // Planted again before each load, to show that a failed load also drops what was in
            // the store before it.
            Settings::Set("Stale", JSONNode(1));
            std::string error;
            EXPECT_FALSE(Settings::Load(files, error));
            EXPECT_EQ(error, c.file + ": " + c.reason);
            EXPECT_EQ(error.find('\n'), std::string::npos);
            // The bad files with text in them, and the base, carry this word in their values, so a
            // message that quoted file content would be caught.
            EXPECT_EQ(error.find("SECRET"), std::string::npos);
            EXPECT_TRUE(Settings::LoadedFiles().empty());
            // In the two-file round the base is valid and comes first, yet its key must not
            // remain: a load takes effect whole or leaves nothing.
            EXPECT_TRUE(Settings::Get("ENCRYPT_KEY").IsNone());
            EXPECT_TRUE(Settings::Get("Stale").IsNone());
        }
    }
}

TEST_F(SettingsTest, TypedReadsAndFallbacks) {
    Settings::Set("text", JSONNode("hello"));
    Settings::Set("count", JSONNode("3"));
    Settings::Set("ratio", JSONNode(0.25));
    Settings::Set("word", JSONNode("many"));
    Settings::Set("flag", JSONNode("False"));
    Settings::Set("nothing", JSONNode());
    Settings::Set("block", JSONNode::Parse(R"({"inner":{"n":7}})"));
    // This name contains the same character that steps into "block" below. Its row expects the
    // value back under the full name, although no "dotted" object is set.
    Settings::Set("dotted.key", JSONNode("top"));
    struct Case {
        std::string key;
        std::string asString;
        int asInt;
        double asDouble;
        bool asBool;
    };
    // The reads pass "fb", -1, -1 and true as fallbacks, so those values in a row mean that
    // nothing could be converted. A stored null and an object behave like an absent key. 0.25 read
    // as an integer gives 0 and not the fallback. For booleans only the "False" row differs from
    // the fallback.
    for (const Case& c : std::vector<Case>{{"text", "hello", -1, -1, true},
                                           {"count", "3", 3, 3, true},
                                           {"ratio", "0.25", 0, 0.25, true},
                                           {"word", "many", -1, -1, true},
                                           {"flag", "False", -1, -1, false},
                                           {"nothing", "fb", -1, -1, true},
                                           {"absent", "fb", -1, -1, true},
                                           {"block", "fb", -1, -1, true},
                                           {"block.inner.n", "7", 7, 7, true},
                                           {"block.inner.x", "fb", -1, -1, true},
                                           {"dotted.key", "top", -1, -1, true}}) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(Settings::GetString(c.key, "fb"), c.asString);
        EXPECT_EQ(Settings::GetInt(c.key, -1), c.asInt);
        EXPECT_DOUBLE_EQ(Settings::GetDouble(c.key, -1), c.asDouble);
        EXPECT_EQ(Settings::GetBool(c.key, true), c.asBool);
    }
    Settings::Reset();
    EXPECT_TRUE(Settings::Get("text").IsNone());
}

TEST_F(SettingsTest, LoadReplacesEarlierValues) {
    Settings::Set("Stale", JSONNode(1));
    std::string error;
    // Load starts from an empty store instead of merging into the current one, so "Stale" goes
    // even though the load succeeds. Values set by hand must therefore come after Load to count.
    ASSERT_TRUE(Settings::Load({write("config/tambrel.json", R"({"Fresh":2})")}, error)) << error;
    EXPECT_TRUE(Settings::Get("Stale").IsNone());
    EXPECT_EQ(Settings::GetInt("Fresh"), 2);
    Settings::Set("Fresh", JSONNode(5)); // a command-line override after the files
    EXPECT_EQ(Settings::GetInt("Fresh"), 5);
}
