#include "Library/ChartScratch.h"

namespace Library {
namespace {

// About what the chart of a 25 MB file reserves; it writes only as much of it as the file has notes.
constexpr size_t KeptBytes = size_t(256) << 20;

} // namespace

ChartScratch& ChartScratch::ForThisThread()
{
    thread_local ChartScratch scratch;
    return scratch;
}

void ChartScratch::Done()
{
    if (keys.bytes() + beats.bytes() + heads.bytes() + foldTicks.bytes() + foldHeads.bytes() <= KeptBytes)
        return;
    keys.release();
    beats.release();
    heads.release();
    foldTicks.release();
    foldHeads.release();
}

} // namespace Library
