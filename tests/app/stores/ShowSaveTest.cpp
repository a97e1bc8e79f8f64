// tambrel-tool show-save over a data folder written by the stores themselves.
#include "StoreFixture.h"

#include "app/progress/LevelData.h"
#include "app/progress/LevelDataAdventure.h"
#include "app/store/Stored.h"

#include <cstdio>

using platform::JSONNode;

namespace {

// Runs the built tambrel-tool on a data folder that the stores have just filled, and checks the
// JSON report it prints. The report has an entry for each file the game knows, holding either its
// content or an error, and a list of the files it does not know.
class ShowSaveTest : public StoreFixture {};

std::string runTool(const std::string& arguments)
{
    // Error output is dropped so that only the report reaches the JSON parser.
    std::string command = std::string(TAMBREL_BINARY_DIR) + "/bin/tambrel-tool " + arguments + " 2>/dev/null";
    std::string out;
    if (std::FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        // Reads blocks until one comes back empty, so a report longer than the buffer is still
        // complete.
        while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
            out.append(buffer, n);
        pclose(pipe);
    }
    return out;
}

} // namespace

TEST_F(ShowSaveTest, PrintsEveryKnownFileByRole)
{
    // The tool is what this test is about: without it the test fails, it does not pass by skipping.
    ASSERT_TRUE(std::filesystem::exists(std::string(TAMBREL_BINARY_DIR) + "/bin/tambrel-tool"))
        << "tambrel-tool is not built in this build folder";
    // Load writes the app data and the settings, which is why the report shows one launch.
    Stored::Load();
    LevelData::synchronization(JSONNode::Parse(R"([{"IdMusic":"4","star":"2"}])"));
    writeRaw(LevelDataAdventure::filenameDataLevel, "cut short");
    writeRaw("stray", "x");

    JSONNode report = JSONNode::Parse(runTool("show-save " + (root / "data").string()));
    ASSERT_TRUE(report.IsObject());
    EXPECT_EQ(report.Get("app data").Get("file").Value(), Stored::filenameDataApp);
    EXPECT_EQ(report.Get("app data").Get("content").Get("countPlayApp").AsInt(), 1);
    EXPECT_EQ(report.Get("settings").Get("content").ToString(),
              readFile(Stored::filenameDataSetting).ToString());
    EXPECT_EQ(report.Get("song progress").Get("content").ToString(), R"([{"IdMusic":"4","star":"2"}])");
    // The message must start with these words; other text may follow.
    EXPECT_TRUE(report.Get("adventure progress").Get("error").Value().find("cannot be deciphered") == 0);
    // No catalogue was saved in this test, so the cache has no file.
    EXPECT_EQ(report.Get("song catalogue cache").Get("error").Value(), "missing");
    EXPECT_EQ(report.Get("data state").Get("file").Value(), Library::Md5::Hash("datastate.dat"));
    EXPECT_EQ(report.Get("unknown").ToString(), R"([{"file":"stray","error":"not a file the game keeps"}])");
}
