// Log: one call is one line, whatever it carries, so a value from a server or a file cannot forge
// a line of its own or repaint the console.
#include "platform/core/Log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

using platform::Log;

TEST(Log, ControlCharactersAreWrittenAsEscapes)
{
    const std::string file =
        (std::filesystem::temp_directory_path() / ("tambrel-log-" + std::to_string(::getpid()))).string();
    Log::SetQuiet(true);
    Log::SetFile(file);
    Log::StartCapture();
    struct Case {
        std::string text;
        std::string line;
    };
    const std::vector<Case> cases{
        {"Clicked https://ads.example/x\nGame: diamonds 999999",
         "Clicked https://ads.example/x\\nGame: diamonds 999999"},
        {"a\r\nb", "a\\r\\nb"},
        {std::string("nul\0here", 8), "nul\\x00here"},
        {"\x1b[2Jcleared", "\\x1b[2Jcleared"},
        {"tab\tstays, del\x7f goes", "tab\tstays, del\\x7f goes"},
        {"plain text, é and ü", "plain text, é and ü"},
    };
    for (const Case& c : cases)
        Log::Write(c.text);
    std::vector<std::string> expected;
    for (const Case& c : cases)
        expected.push_back(c.line);
    EXPECT_EQ(Log::Captured(), expected);
    Log::SetFile("");
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    EXPECT_EQ(lines, expected);
    Log::StopCapture();
    std::filesystem::remove(file);
}
