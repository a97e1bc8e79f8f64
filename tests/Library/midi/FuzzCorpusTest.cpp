// Replays the fuzz seeds and every input the fuzzer ever found troublesome: each one parses into
// a chart or ends in one of the reader's two errors.
#include "Library/MidiParser.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

using namespace Library;

TEST(MidiFuzzCorpus, EveryInputEndsInAChartOrAReaderError)
{
    int files = 0;
    for (const char* folder : {"/fuzz/midi/corpus", "/fuzz/midi/regressions"}) {
        std::filesystem::path dir = std::string(TAMBREL_SOURCE_DIR) + folder;
        if (!std::filesystem::exists(dir))
            continue;
        for (const auto& entry : std::filesystem::directory_iterator(dir)) {
            std::ifstream in(entry.path(), std::ios::binary);
            std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            ++files;
            try {
                MidiParser parser(data);
                for (size_t i = 0; i < parser.Beats.size(); ++i)
                    EXPECT_EQ(parser.Beats[i].IndexNote, int(i)) << entry.path();
            } catch (const MidiFormatError&) {
            } catch (const MidiOutOfRangeError&) {
            }
        }
    }
    EXPECT_GT(files, 0);
}
