// Resources: text files read by name from an assets folder, never from outside
// it.
#include "platform/device/Resources.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using platform::Resources;

namespace {

// Builds a small assets folder with a file beside it that must stay out of reach, then points
// Resources at it. The tests then ask for files by name.
class ResourcesTest : public ::testing::Test {
protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() /
            ("tambrel-resources-" + std::to_string(getpid()));
    fs::remove_all(root_);
    assets_ = root_ / "assets";
    fs::create_directories(assets_ / "Data");
    fs::create_directories(assets_ / "Language");
    write(assets_ / "Data" / "data", "{\"list_data\":[]}");
    write(assets_ / "Language" / "en.json", "{\"txt_ok\":\"OK\"}");
    write(assets_ / "Language" / "vi.txt", "{\"txt_ok\":\"Đồng ý\"}");
    // An empty file must load as an empty text, which is different from a file that is not found.
    write(assets_ / "Data" / "empty", "");
    write(root_ / "secret", "outside");
    // The link's name is an ordinary one inside assets, so the refusal has to come from where it
    // leads and not from how it is spelled.
    fs::create_symlink(root_ / "secret", assets_ / "Data" / "escape");
    Resources::SetAssetsPath(assets_.string());
  }
  void TearDown() override { fs::remove_all(root_); }

  static void write(const fs::path &path, const std::string &text) {
    // Binary mode keeps the bytes as given. The parent folder must already exist, or the stream
    // fails silently and nothing is written.
    std::ofstream(path, std::ios::binary) << text;
  }

  fs::path root_;
  fs::path assets_;
};

TEST_F(ResourcesTest, LoadsByNameWithOrWithoutExtension) {
  struct Case {
    const char *name;
    std::optional<std::string> text;
  };
  // A name without an extension finds the .json or .txt file: "Language/vi" loads vi.txt. An exact
  // name works too. A folder such as "Data" is not a text, and "Data/dataadventure" does not
  // settle for the shorter "data".
  for (const auto &c :
       std::vector<Case>{{"Data/data", "{\"list_data\":[]}"},
                         {"Language/en", "{\"txt_ok\":\"OK\"}"},
                         {"Language/en.json", "{\"txt_ok\":\"OK\"}"},
                         {"Language/vi", "{\"txt_ok\":\"Đồng ý\"}"},
                         {"Data/empty", ""},
                         {"Data/dataadventure", std::nullopt},
                         {"Language/fr", std::nullopt},
                         {"Data", std::nullopt}}) {
    EXPECT_EQ(Resources::LoadText(c.name), c.text) << c.name;
  }
  EXPECT_EQ(Resources::Find("Language/en"),
            (assets_ / "Language" / "en.json").string());
}

TEST_F(ResourcesTest, NamesNeverLeaveTheAssetsFolder) {
  // The relative names that climb out all end at the "secret" file made by SetUp, which really
  // exists, so a result of nothing means the name was refused and not merely that no file was
  // there.
  for (const char *name : {"../secret", "Data/../../secret", "/etc/passwd", "",
                           "Data/escape", "Language/../../secret"})
    EXPECT_EQ(Resources::LoadText(name), std::nullopt) << name;
  // ".." that stays inside is still refused: names are plain paths below
  // assets/.
  EXPECT_EQ(Resources::LoadText("Language/../Data/data"), std::nullopt);
}

TEST(ResourcesSearch, FindsTheAssetsOfTheDataFolderInTheEnvironment) {
  const fs::path root = fs::temp_directory_path() /
                        ("tambrel-resources-env-" + std::to_string(getpid()));
  fs::create_directories(root / "assets" / "Data");
  std::ofstream(root / "assets" / "Data" / "data") << "from the environment";
  setenv("TAMBREL_DATA_DIR", root.c_str(), 1);
  // An empty path drops the set folder, so the next call searches again and meets the variable set
  // just above.
  Resources::SetAssetsPath("");
  // The results are collected first and compared after the variable and the folder are gone, so a
  // failed check leaves neither behind.
  const std::optional<std::string> text = Resources::LoadText("Data/data");
  const std::string path = Resources::AssetsPath();
  unsetenv("TAMBREL_DATA_DIR");
  // Asked again after the variable is removed: the search has to be repeated, not answered with
  // the folder found before.
  const std::string fallback = Resources::AssetsPath();
  fs::remove_all(root);
  EXPECT_EQ(text, "from the environment");
  // The folder has been deleted by now. weakly_canonical accepts that: it resolves the part that
  // exists and appends the rest.
  EXPECT_EQ(path, fs::weakly_canonical(root / "assets").string());
  // Without it, a program of this build reads the checkout's own assets.
  EXPECT_EQ(fallback,
            fs::weakly_canonical(fs::path(TAMBREL_SOURCE_DIR) / "assets")
                .string());
}

} // namespace
