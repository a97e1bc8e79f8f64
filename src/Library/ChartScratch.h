// ChartScratch: the arrays the chart builder needs only while it builds a chart, kept for the next
// chart built on the same thread. A large file's chart writes tens of megabytes of them, and pages
// fresh from the system cost about as much as the building itself; reused, they are at hand.
#pragma once

#include "Library/BeatMerge.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace Library {

// An array of plain values that keeps its memory between uses; what it held before is not kept.
template <class T> class ScratchArray {
public:
    // Room for count values, uninitialized.
    T* take(size_t count)
    {
        if (count > capacity) {
            // The old array goes first, so the two are never held at once.
            release();
            values.reset(new T[count]);
            capacity = count;
        }
        return values.get();
    }
    size_t bytes() const { return capacity * sizeof(T); }
    void release()
    {
        values.reset();
        capacity = 0;
    }

private:
    std::unique_ptr<T[]> values;
    size_t capacity = 0;
};

struct ChartScratch {
    ScratchArray<uint16_t> keys;     // every note's key and velocity, track by track
    ScratchArray<TrackBeat> beats;   // every track's beats, back to back
    ScratchArray<uint32_t> heads;    // the merged chart's chains
    ScratchArray<int32_t> foldTicks; // the list between two merges of the fold
    ScratchArray<uint32_t> foldHeads;

    // The scratch of the calling thread.
    static ChartScratch& ForThisThread();
    // Called when a chart is built or has failed: more memory than a file of about 25 MB takes is
    // given back rather than held for a file that size again.
    void Done();
};

// The calling thread's scratch for one chart, handed back when the chart is built or has failed.
class ChartScratchUse {
public:
    ChartScratchUse() : scratch(ChartScratch::ForThisThread()) {}
    ~ChartScratchUse() { scratch.Done(); }
    ChartScratchUse(const ChartScratchUse&) = delete;
    ChartScratchUse& operator=(const ChartScratchUse&) = delete;
    ChartScratch& scratch;
};

} // namespace Library
