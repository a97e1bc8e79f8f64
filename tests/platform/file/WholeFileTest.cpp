// WholeFile: the reader takes regular files of a bounded size only and never waits on a pipe; the
// writer and the appender never follow a link planted in their way.
#include "platform/file/WholeFile.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using platform::FileReadStatus;

namespace {

// Files, links, pipes and folders are laid out in a fresh directory, one of the library's three
// calls is made on them, and the result is read back with plain streams. The helpers use the
// standard library only, so a fault in the code under test cannot hide itself. Tests in one
// process share the directory name, and SetUp therefore empties it first.
class WholeFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = fs::temp_directory_path() / ("tambrel-wholefile-" + std::to_string(getpid()));
        fs::remove_all(root);
        fs::create_directories(root);
    }
    void TearDown() override { fs::remove_all(root); }
    std::string at(const char* name) const { return (root / name).string(); }
    void write(const char* name, const std::string& text) const
    {
        std::ofstream(at(name), std::ios::binary) << text;
    }
    std::string contents(const char* name) const
    {
        std::ifstream in(at(name), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    fs::path root;
};

TEST_F(WholeFileTest, ReadsOnlyRegularFilesUpToTheCapAndNeverWaits)
{
    write("small", "hello");
    // One byte over the cap of 100 used below.
    write("large", std::string(101, 'x'));
    ASSERT_EQ(::mkfifo(at("fifo").c_str(), 0600), 0);
    fs::create_directories(at("folder"));
    fs::create_symlink("/dev/zero", at("zero"));
    // Reading follows a link to a regular file, unlike appending, which refuses one.
    fs::create_symlink(at("small"), at("link"));

    struct Case {
        const char* name;
        FileReadStatus status;
        std::string bytes;
    };
    for (const Case& c : std::vector<Case>{{"small", FileReadStatus::Ok, "hello"},
                                           {"link", FileReadStatus::Ok, "hello"},
                                           {"large", FileReadStatus::TooLarge, ""},
                                           {"fifo", FileReadStatus::NotRegular, ""},
                                           {"zero", FileReadStatus::NotRegular, ""},
                                           {"folder", FileReadStatus::NotRegular, ""},
                                           {"absent", FileReadStatus::Missing, ""}}) {
        const auto start = std::chrono::steady_clock::now();
        // Filled beforehand to show that a failed read empties the buffer and doesn't leave old
        // bytes for the caller to mistake for content.
        std::string bytes = "left over";
        const platform::FileRead read = platform::ReadWholeFile(at(c.name), 100, bytes);
        EXPECT_EQ(read.status, c.status) << c.name;
        EXPECT_EQ(bytes, c.bytes) << c.name;
        // A missing file is told by its status alone. The other failures also carry a reason.
        EXPECT_EQ(read.reason.empty(), c.status == FileReadStatus::Ok || c.status == FileReadStatus::Missing)
            << c.name;
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << c.name;
    }
}

TEST_F(WholeFileTest, WritingReplacesALinkAtTheTargetAndNeverWritesThroughAPlantedPartFile)
{
    write("victim", "progress");
    // The link matters only if it sits at the exact name the writer uses for its temporary file,
    // here built from the target name and this process's id.
    const std::string part = "save." + std::to_string(getpid()) + ".part";
    fs::create_symlink(at("victim"), root / part);
    ASSERT_TRUE(platform::WriteWholeFile(at("save"), "new"));
    // Had the writer opened the planted link, the new text would have landed in victim.
    EXPECT_EQ(contents("victim"), "progress");
    EXPECT_EQ(contents("save"), "new");
}

TEST_F(WholeFileTest, AppendingAddsToARegularFileAndRefusesPipesAndLinks)
{
    // The first append creates the file, the second adds to its end.
    ASSERT_TRUE(platform::AppendToFile(at("log"), "a\n"));
    ASSERT_TRUE(platform::AppendToFile(at("log"), "b\n"));
    EXPECT_EQ(contents("log"), "a\nb\n");

    ASSERT_EQ(::mkfifo(at("fifo").c_str(), 0600), 0);
    // Opening a pipe for writing normally waits for a reader, and there is none, so this must fail
    // and not hang.
    EXPECT_FALSE(platform::AppendToFile(at("fifo"), "x"));
    write("victim", "progress");
    fs::create_symlink(at("victim"), at("link"));
    EXPECT_FALSE(platform::AppendToFile(at("link"), "x"));
    EXPECT_EQ(contents("victim"), "progress");
}

} // namespace
