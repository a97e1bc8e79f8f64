#include "Library/ChartScratch.h"

namespace Library {
namespace {

// What a 25 MB file of nothing but note-ons reserves; its chart touches about a third of it.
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
