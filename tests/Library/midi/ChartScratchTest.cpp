// The chart builder's scratch: reused from chart to chart on a thread, given back past its limit,
// and never a source of one chart's notes in the next.
#include "Library/ChartScratch.h"
#include "Library/MidiParser.h"
#include "Library/midi/SmfWriter.h"

#include <gtest/gtest.h>

#include <thread>

using namespace Library;
using smf::TrackBody;

namespace {

smf::Bytes song(int notes, uint8_t key)
{
    TrackBody body;
    for (int n = 0; n < notes; ++n)
        body.noteOn(uint32_t(n) * 100, key);
    return smf::file({TrackBody().tempoBpm(0, 60), body}, 1000);
}

} // namespace

TEST(ChartScratch, KeptWhileSmallGivenBackWhenLarge)
{
    ChartScratch scratch;
    uint32_t* first = scratch.heads.take(1000);
    scratch.Done();
    EXPECT_EQ(scratch.heads.take(500), first) << "a smaller chart reuses the array";
    EXPECT_GE(scratch.heads.bytes(), 1000 * sizeof(uint32_t));

    scratch.beats.take((size_t(300) << 20) / sizeof(TrackBeat));
    scratch.Done();
    EXPECT_EQ(scratch.beats.bytes() + scratch.heads.bytes(), 0u);
}

TEST(ChartScratch, EachChartHasOnlyItsOwnNotes)
{
    // A large chart, then smaller ones, then a large one again: each is exactly its own file's.
    for (const auto& [notes, key] : {std::pair{5000, 60}, {3, 61}, {0, 0}, {40, 62}, {6000, 63}}) {
        const MidiParser parser(song(notes, uint8_t(key)));
        ASSERT_EQ(parser.Beats.size(), size_t(notes));
        for (const BeatRef beat : parser.Beats) {
            ASSERT_EQ(beat.Notes.size(), 1u);
            EXPECT_EQ(beat.Notes[0].Number, key);
        }
    }
}

TEST(ChartScratch, EveryThreadHasItsOwn)
{
    ChartScratch* mine = &ChartScratch::ForThisThread();
    ChartScratch* other = nullptr;
    std::thread([&] { other = &ChartScratch::ForThisThread(); }).join();
    EXPECT_NE(mine, other);
}
