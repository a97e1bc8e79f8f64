// ShippedFiles: the places searched for the game's data, in their order, and the settings files laid
// over the shipped defaults, with the one-line errors that stop a program.
#include "platform/device/ShippedFiles.h"

#include "platform/device/Resources.h"
#include "platform/json/Settings.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using platform::Resources;
using platform::Settings;
using platform::ShippedFiles;

namespace {

// Each test runs in its own process, so setenv stays local to it.
class ShippedFilesTest : public ::testing::Test {
protected:
    // Lays out a data folder with assets and shipped settings, and points the environment at it
    // and at an operator's settings folder. That last folder is not created, so a test has no
    // operator file until it writes one.
    void SetUp() override
    {
        root = fs::temp_directory_path() / ("tambrel-shipped-" + std::to_string(getpid()));
        fs::remove_all(root);
        data = root / "data";
        fs::create_directories(data / "assets" / "Data");
        // Every key holds the name of its layer, so a value read later tells which file it came
        // from.
        write(data / "config" / "tambrel.json", R"({"A":"shipped","B":"shipped","C":"shipped"})");
        setenv("TAMBREL_DATA_DIR", data.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (root / "home").c_str(), 1);
        // Drops any assets folder and settings already held, so each test begins with a new search
        // under the variables just set.
        Resources::SetAssetsPath("");
        Settings::Reset();
    }
    void TearDown() override
    {
        Resources::SetAssetsPath("");
        fs::remove_all(root);
    }

    // Creates the parent folders, replaces any existing text and returns the path as a string,
    // ready for the expected file lists and error texts.
    static std::string write(const fs::path& path, const std::string& text)
    {
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
        return path.string();
    }

    fs::path root;
    fs::path data;
};

// Keeps just the folders, in order, so that a whole search order can be compared with one list.
std::vector<std::string> folders(const std::vector<ShippedFiles::Place>& places)
{
    std::vector<std::string> out;
    for (const ShippedFiles::Place& p : places)
        out.push_back(p.folder);
    return out;
}

} // namespace

TEST_F(ShippedFilesTest, PlacesComeInOrderAndOnlyTheBuildsOwnProgramsSeeItsSource)
{
    const std::string build = TAMBREL_BINARY_DIR;
    const std::string source = TAMBREL_SOURCE_DIR;
    struct Case {
        const char* dataDir; // nullptr: unset
        std::string executable;
        std::vector<std::string> expected;
    };
    // The order is the variable's folder, the source folder if the program lies in the build
    // folder, then "share/tambrel" beside the folder holding the program: "/usr/bin/tambrel" gives
    // "/usr/share/tambrel". An empty variable counts as unset. In the last case ".." is resolved
    // before the comparison, so a path that starts with the build folder but leaves it does not
    // get the source folder.
    for (const Case& c : std::vector<Case>{
             {"/srv/tambrel", build + "/bin/tambrel", {"/srv/tambrel", source, build + "/share/tambrel"}},
             {nullptr, build + "/bin/tambrel", {source, build + "/share/tambrel"}},
             {"", build + "/tests/main/test_main", {source, build + "/tests/share/tambrel"}},
             {nullptr, "/usr/bin/tambrel", {"/usr/share/tambrel"}},
             {"/srv/tambrel", "/opt/game/bin/tambrel-tool", {"/srv/tambrel", "/opt/game/share/tambrel"}},
             // A folder whose name merely starts with the build's is not inside it.
             {nullptr, build + "-copy/bin/tambrel", {fs::path(build + "-copy/share/tambrel").string()}},
             {nullptr,
              build + "/../elsewhere/bin/tambrel",
              {(fs::path(build).parent_path() / "elsewhere/share/tambrel").string()}}}) {
        // Names the program in a failure message, since all cases share the same check.
        SCOPED_TRACE(c.executable);
        if (c.dataDir)
            setenv("TAMBREL_DATA_DIR", c.dataDir, 1);
        else
            unsetenv("TAMBREL_DATA_DIR");
        EXPECT_EQ(folders(ShippedFiles::Places(c.executable)), c.expected);
    }
    unsetenv("TAMBREL_DATA_DIR");
    const std::vector<ShippedFiles::Place> installed = ShippedFiles::Places("/usr/games/tambrel");
    // Stops the test here if the list is empty, because the next line reads its first entry.
    ASSERT_EQ(installed.size(), 1u);
    EXPECT_EQ(installed[0].why, "installed beside the program");
}

TEST_F(ShippedFilesTest, AssetsComeFromTheFirstPlaceThatHoldsThem)
{
    EXPECT_EQ(Resources::AssetsPath(), fs::weakly_canonical(data / "assets").string());
    // A data folder without assets/ is passed over for the build's source folder.
    fs::remove_all(data / "assets");
    // The same call now gives another folder, so the place found first is not held on to once its
    // assets are gone.
    EXPECT_EQ(Resources::AssetsPath(),
              fs::weakly_canonical(fs::path(TAMBREL_SOURCE_DIR) / "assets").string());
    // The test program itself lies in the build folder, so the source folder is found even without
    // the variable.
    unsetenv("TAMBREL_DATA_DIR");
    EXPECT_EQ(ShippedFiles::FindAssets(), (fs::path(TAMBREL_SOURCE_DIR) / "assets").string());
}

TEST_F(ShippedFilesTest, OperatorSettingsOverrideTheShippedOnesAndTheFlagOverridesBoth)
{
    const std::string mine =
        write(root / "home" / "tambrel" / "tambrel.json", R"({"B":"operator","C":"operator"})");
    // A is set in one file, B in two and C in all three, so each key ends with the value of the
    // last layer that has it.
    const std::string flag = write(root / "run.json", R"({"C":"flag"})");
    EXPECT_EQ(ShippedFiles::OperatorSettingsPath(), mine);
    std::string error;
    ASSERT_TRUE(ShippedFiles::Setup("", flag, error)) << error;
    // The files are listed in the order they are laid over each other, weakest first. The keys
    // checked below depend on that order.
    EXPECT_EQ(Settings::LoadedFiles(),
              (std::vector<std::string>{(data / "config/tambrel.json").string(), mine, flag}));
    EXPECT_EQ(Settings::GetString("A"), "shipped");
    EXPECT_EQ(Settings::GetString("B"), "operator");
    EXPECT_EQ(Settings::GetString("C"), "flag");
    EXPECT_EQ(Resources::AssetsPath(), (data / "assets").string());

    // No operator file and no flag: the shipped values alone.
    fs::remove(mine);
    ASSERT_TRUE(ShippedFiles::Setup("", "", error)) << error;
    // Setup starts afresh each time. If it added to the earlier call, there would be more than one
    // file and C would still be "flag".
    EXPECT_EQ(Settings::LoadedFiles().size(), 1u);
    EXPECT_EQ(Settings::GetString("C"), "shipped");
}

TEST_F(ShippedFilesTest, AssetsFlagPointsResourcesAtItsFolder)
{
    // The space in the folder name and the slash added in the call below must both be accepted.
    const fs::path mine = root / "my assets";
    write(mine / "Data" / "data", R"({"from":"flag"})");
    std::string error;
    ASSERT_TRUE(ShippedFiles::Setup(mine.string() + "/", "", error)) << error;
    EXPECT_EQ(Resources::LoadText("Data/data"), R"({"from":"flag"})");
    // The flag moves only the assets. The settings defaults still come from the data folder.
    EXPECT_EQ(Settings::GetString("A"), "shipped");
}

TEST_F(ShippedFilesTest, BadFlagsAndFilesStopWithOneLineNamingThem)
{
    const std::string missing = (root / "missing.json").string();
    // The closing brace is missing, so this is not valid JSON. The value is a marker for the check
    // below that an error does not quote what the file contains.
    const std::string broken = write(root / "broken.json", R"({"X_API_KEY":"SECRET")");
    struct Case {
        std::string assets, config, operatorText; // operatorText empty: no operator file
        std::string error;
    };
    const std::string operatorFile = (root / "home" / "tambrel" / "tambrel.json").string();
    // An array is valid JSON but still refused, because settings must be an object; an empty
    // object is accepted. The last case gives --assets a path that exists but is a file, which
    // gets the same message as a missing folder.
    for (const Case& c : std::vector<Case>{{"", missing, "", missing + ": no such file"},
                                           {"", broken, "", broken + ": not a JSON object"},
                                           {"", "", "[\"SECRET\"]", operatorFile + ": not a JSON object"},
                                           {"", "", "{}", ""},
                                           {(root / "nowhere").string(), "", "",
                                            "--assets " + (root / "nowhere").string() + ": no such folder"},
                                           {broken, "", "", "--assets " + broken + ": no such folder"}}) {
        SCOPED_TRACE(c.error);
        // Removes the operator file of the case before, which would otherwise be loaded again and
        // could fail a case meant to test something else.
        fs::remove_all(root / "home");
        if (!c.operatorText.empty())
            write(operatorFile, c.operatorText);
        std::string error;
        // Setup returns true exactly in the case that expects no error text, and leaves the text
        // empty then.
        EXPECT_EQ(ShippedFiles::Setup(c.assets, c.config, error), c.error.empty());
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(error.find("SECRET"), std::string::npos);
        // A failed Setup leaves no settings loaded, not even the shipped ones or those of a
        // successful case before it.
        EXPECT_EQ(Settings::LoadedFiles().empty(), !c.error.empty());
    }
}

TEST_F(ShippedFilesTest, BrokenShippedDefaultsStopToo)
{
    // Overwrites the valid defaults written by SetUp. Broken defaults are an error and are not
    // skipped in favour of another place.
    const std::string defaults = write(data / "config" / "tambrel.json", "not json");
    std::string error;
    EXPECT_FALSE(ShippedFiles::Setup("", "", error));
    EXPECT_EQ(error, defaults + ": not a JSON object");
}
