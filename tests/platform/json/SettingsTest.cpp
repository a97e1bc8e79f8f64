// Settings: where the configuration file is looked for, how an override file merges, typed reads.
#include "platform/json/Settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using platform::JSONNode;
using platform::Settings;
namespace fs = std::filesystem;

namespace {

class SettingsTest : public ::testing::Test {
protected:
    fs::path root;

    void SetUp() override {
        root = fs::temp_directory_path() /
               ("tambrel-settings-" +
                std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(root);
        fs::create_directories(root / "build" / "bin");
        Settings::Reset();
    }
    void TearDown() override { fs::remove_all(root); }

    std::string write(const fs::path& relative, const std::string& text) {
        const fs::path path = root / relative;
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
        return path.string();
    }
    std::string exe() const { return (root / "build" / "bin" / "tambrel").string(); }
};

} // namespace

TEST_F(SettingsTest, FirstConfigFoundUpFromTheExecutableWins) {
    struct Case {
        std::vector<std::string> present; // relative to root
        std::string expected;             // which one is read, "" for none
    };
    for (const Case& c : std::vector<Case>{
             {{"build/bin/config/tambrel.json", "build/config/tambrel.json", "config/tambrel.json"},
              "build/bin/config/tambrel.json"},
             {{"build/config/tambrel.json", "config/tambrel.json"}, "build/config/tambrel.json"},
             {{"config/tambrel.json"}, "config/tambrel.json"},
             {{}, ""}}) {
        fs::remove_all(root);
        fs::create_directories(root / "build" / "bin");
        for (const std::string& p : c.present)
            write(p, R"({"Where":")" + p + R"("})");
        Settings::Load(exe());
        SCOPED_TRACE(c.expected);
        if (c.expected.empty()) {
            EXPECT_TRUE(Settings::LoadedFiles().empty());
            EXPECT_TRUE(Settings::Get("Where").IsNone());
        } else {
            ASSERT_EQ(Settings::LoadedFiles().size(), 1u);
            EXPECT_TRUE(fs::equivalent(Settings::LoadedFiles()[0], root / c.expected));
            EXPECT_EQ(Settings::GetString("Where"), c.expected);
        }
    }
}

TEST_F(SettingsTest, OverrideMergesObjectsAndReplacesTheRest) {
    write(
        "config/tambrel.json",
        R"({"X_API_KEY":"base","UrlServers":[{"name":"sv2"},{"name":"sv1"}],"sdk":{"ads":{"readyAfter":3,"reward":true},"facebook":{"ok":true}}})");
    const std::string local = write(
        "local.json", R"({"UrlServers":[{"name":"only"}],"sdk":{"ads":{"readyAfter":"0.5"}},"Extra":1})");
    Settings::Load(exe(), local);
    ASSERT_EQ(Settings::LoadedFiles().size(), 2u);
    EXPECT_EQ(Settings::LoadedFiles()[1], local);
    EXPECT_EQ(Settings::GetString("X_API_KEY"), "base");
    EXPECT_EQ(Settings::Get("UrlServers").ToString(), R"([{"name":"only"}])");
    EXPECT_EQ(Settings::Get("sdk").ToString(),
              R"({"ads":{"readyAfter":"0.5","reward":true},"facebook":{"ok":true}})");
    EXPECT_DOUBLE_EQ(Settings::GetDouble("sdk.ads.readyAfter", 9), 0.5);
    EXPECT_TRUE(Settings::GetBool("sdk.facebook.ok", false));
    EXPECT_EQ(Settings::GetInt("Extra"), 1);
}

TEST_F(SettingsTest, BadFilesAreReportedWithoutTheirValuesAndSkipped) {
    write("config/tambrel.json", R"(["SECRET-IN-ARRAY"])");
    const std::string broken = write("broken.json", R"({"ENCRYPT_KEY":"SECRET-IN-BROKEN")");
    ::testing::internal::CaptureStderr();
    Settings::Load(exe(), broken);
    const std::string errors = ::testing::internal::GetCapturedStderr();
    const std::string base = (root / "config" / "tambrel.json").lexically_normal().string();
    EXPECT_NE(errors.find("Settings: " + base + " is not a JSON object\n"), std::string::npos) << errors;
    EXPECT_NE(errors.find("Settings: " + broken + " is not a JSON object\n"), std::string::npos) << errors;
    EXPECT_EQ(errors.find("SECRET"), std::string::npos);
    EXPECT_TRUE(Settings::LoadedFiles().empty());
    EXPECT_EQ(Settings::GetString("ENCRYPT_KEY", "fallback"), "fallback");

    // A missing override is not an error: the base file still counts.
    write("config/tambrel.json", R"({"A":1})");
    ::testing::internal::CaptureStderr();
    Settings::Load(exe(), (root / "nowhere.json").string());
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(Settings::LoadedFiles().size(), 1u);
    EXPECT_EQ(Settings::GetInt("A"), 1);
}

TEST_F(SettingsTest, TypedReadsAndFallbacks) {
    Settings::Set("text", JSONNode("hello"));
    Settings::Set("count", JSONNode("3"));
    Settings::Set("ratio", JSONNode(0.25));
    Settings::Set("word", JSONNode("many"));
    Settings::Set("flag", JSONNode("False"));
    Settings::Set("nothing", JSONNode());
    Settings::Set("block", JSONNode::Parse(R"({"inner":{"n":7}})"));
    Settings::Set("dotted.key", JSONNode("top"));
    struct Case {
        std::string key;
        std::string asString;
        int asInt;
        double asDouble;
        bool asBool;
    };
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
    write("config/tambrel.json", R"({"Fresh":2})");
    Settings::Load(exe());
    EXPECT_TRUE(Settings::Get("Stale").IsNone());
    EXPECT_EQ(Settings::GetInt("Fresh"), 2);
    Settings::Set("Fresh", JSONNode(5)); // a command-line override after the files
    EXPECT_EQ(Settings::GetInt("Fresh"), 5);
}
