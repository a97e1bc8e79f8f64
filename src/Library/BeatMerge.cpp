// BeatMerge: the left fold of the tracks. Stage k merges the list coming out of stage k-1 (as
// merge2Track's first) with track k (as its second).
// A song's few tracks are folded as the rule says, one two-list merge after the other over compact
// records, each step taken without a branch on the beats' times, which no predictor can guess.
// Each merge walks the whole list so far, so with more tracks (and with thousands, quadratically)
// the fold runs as a pipeline instead: a beat entering a stage passes unchanged while the stage's
// next beat is more than 50 ms later, so a min-tree over the stages' next beat times finds in log
// time the first stage that touches it: there it is merged into that beat (which keeps its own
// time) or lets that beat go ahead of it. A stage whose input has ended passes its remaining beats
// on, in stage order, as the fold appends them.
#include "Library/BeatMerge.h"

#include "Library/ChartScratch.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <memory>

namespace Library {
namespace {

constexpr double MergeWindowMs = 50;
constexpr double Never = std::numeric_limits<double>::infinity();

// A beat at t passes a stage whose next beat is at b when t - b < -50; that holds for every b
// above some bound, so a group of stages whose earliest next beat lets t pass lets it pass all.
inline bool stops(double t, double b)
{
    return !(t - b < -MergeWindowMs);
}

// The next beat time of every stage, with a query for the first stage from a given one that
// stops a beat at time t. A song's few tracks are scanned in a row; thousands go through a
// min-tree over the stages.
class StageTimes {
public:
    explicit StageTimes(size_t stages) : next(stages, Never)
    {
        if (stages <= ScanLimit)
            return;
        while (leaves < stages)
            leaves *= 2;
        min.assign(2 * leaves, Never);
    }

    void set(size_t stage, double time)
    {
        next[stage] = time;
        if (min.empty())
            return;
        size_t i = leaves + stage;
        min[i] = time;
        for (i /= 2; i > 0; i /= 2)
            min[i] = std::min(min[2 * i], min[2 * i + 1]);
    }

    double time(size_t stage) const { return next[stage]; }

    // The first stage >= from that stops t, or SIZE_MAX.
    size_t firstStop(size_t from, double t) const
    {
        const size_t scanEnd = std::min(next.size(), from + ScanLimit);
        for (size_t k = from; k < scanEnd; ++k)
            if (stops(t, next[k]))
                return k;
        if (scanEnd == next.size())
            return SIZE_MAX;
        size_t i = leaves + scanEnd;
        while (!stops(t, min[i])) {
            while (i & 1)
                i /= 2;
            if (i == 0)
                return SIZE_MAX;
            ++i;
        }
        while (i < leaves) {
            i *= 2;
            if (!stops(t, min[i]))
                ++i;
        }
        return i - leaves;
    }

private:
    static constexpr size_t ScanLimit = 16;
    std::vector<double> next;
    size_t leaves = 1;
    std::vector<double> min;
};

// Folds few tracks one by one: the list so far and track k make the next list, in place of
// merge2Track. Each list holds a beat as its tick and the head of its chain, and ends in two
// entries that are read ahead but never taken.
size_t foldTracks(TrackBeat* beats, const std::vector<uint32_t>& trackStarts, double msPerTick,
                  int32_t* ticks, uint32_t* heads, ChartScratch& scratch)
{
    const size_t stages = trackStarts.size() - 1;
    const size_t room = trackStarts.back() + 2;
    const TickWindow window(msPerTick, MergeWindowMs);
    int32_t* otherTicks = scratch.foldTicks.take(room);
    uint32_t* otherHeads = scratch.foldHeads.take(room);
    // The lists go back and forth between the two buffers so that the last one lands in the chart.
    int32_t* inTicks = stages % 2 == 1 ? ticks : otherTicks;
    uint32_t* inHeads = stages % 2 == 1 ? heads : otherHeads;
    int32_t* outTicks = stages % 2 == 1 ? otherTicks : ticks;
    uint32_t* outHeads = stages % 2 == 1 ? otherHeads : heads;

    size_t n = 0;
    for (uint32_t b = trackStarts[0]; b < trackStarts[1]; ++b, ++n) {
        beats[b].next = EndOfChain;
        inTicks[n] = beats[b].tick;
        inHeads[n] = b;
    }
    for (size_t k = 1; k < stages; ++k) {
        inTicks[n] = inTicks[n + 1] = 0;
        inHeads[n] = inHeads[n + 1] = EndOfChain;
        size_t i = 0, out = 0;
        uint32_t j = trackStarts[k];
        const uint32_t end = trackStarts[k + 1];
        // Each step compares the current beat of either list by their ticks; the beat after
        // each is loaded a step ahead, so moving on is a select between values already at hand
        // rather than a load that the next comparison would wait for. The selects are masks
        // rather than branches: which way a step goes depends on the beats' times, which no
        // predictor can guess.
        int32_t firstTick = inTicks[0], nextFirstTick = inTicks[1];
        uint32_t firstHead = inHeads[0], nextFirstHead = inHeads[1];
        int32_t secondTick = beats[j].tick, nextSecondTick = beats[j + 1].tick;
        while ((i < n) & (j < end)) {
            // Within 50 ms the track's beat survives with its own time and the list's notes after
            // its own; otherwise the earlier goes first, the track's beat on a tie. Ticks keep
            // the times' order.
            const int64_t apart = int64_t(firstTick) - secondTick;
            bool together = window.within(apart);
            if (window.uncertain(apart)) [[unlikely]]
                together = std::abs(msPerTick * firstTick - msPerTick * secondTick) <= MergeWindowMs;
            const bool firstGoes = !together & (firstTick < secondTick);
            const uint32_t firstMask = 0 - uint32_t(firstGoes);
            beats[j].next = firstHead | (uint32_t(together) - 1); // EndOfChain unless together
            outTicks[out] =
                int32_t(uint32_t(secondTick) ^ ((uint32_t(firstTick) ^ uint32_t(secondTick)) & firstMask));
            outHeads[out] = j ^ ((firstHead ^ j) & firstMask);
            ++out;
            const bool firstMoves = together | firstGoes, secondMoves = !firstGoes;
            i += firstMoves;
            j += secondMoves;
            firstTick = firstMoves ? nextFirstTick : firstTick;
            firstHead = firstMoves ? nextFirstHead : firstHead;
            secondTick = secondMoves ? nextSecondTick : secondTick;
            nextFirstTick = inTicks[i + 1];
            nextFirstHead = inHeads[i + 1];
            nextSecondTick = beats[j + 1].tick;
        }
        // One list has ended: the rest of the other follows as it is.
        for (; i < n; ++i, ++out) {
            outTicks[out] = inTicks[i];
            outHeads[out] = inHeads[i];
        }
        for (; j < end; ++j, ++out) {
            beats[j].next = EndOfChain;
            outTicks[out] = beats[j].tick;
            outHeads[out] = j;
        }
        n = out;
        std::swap(inTicks, outTicks);
        std::swap(inHeads, outHeads);
    }
    return n;
}

// The pipeline over many tracks; see the top of the file.
size_t flowTracks(TrackBeat* beats, const std::vector<uint32_t>& trackStarts, double msPerTick,
                  int32_t* ticks, uint32_t* heads)
{
    const size_t stages = trackStarts.size() - 1;
    for (uint32_t b = 0; b < trackStarts.back(); ++b)
        beats[b].next = EndOfChain;
    size_t out = 0;
    std::vector<uint32_t> head(trackStarts.begin(), trackStarts.end() - 1);
    StageTimes tree(stages);
    auto headTime = [&](size_t stage) {
        return head[stage] < trackStarts[stage + 1] ? msPerTick * beats[head[stage]].tick : Never;
    };
    for (size_t k = 1; k < stages; ++k)
        tree.set(k, headTime(k));
    auto takeHead = [&](size_t stage) {
        const uint32_t b = head[stage]++;
        tree.set(stage, headTime(stage));
        return b;
    };

    // A beat on its way down the stages. When a stage lets its own beat go ahead, the moving beat
    // waits at that stage while the other runs down to the end first; then the beat that waited
    // last resumes where it stopped. Waiting beats stand at ever later stages up the stack, so
    // it never holds more than one a stage.
    struct Moving {
        double time;
        uint32_t head;
        size_t stage;
    };
    std::unique_ptr<Moving[]> waiting(new Moving[stages + 1]);
    size_t waitingCount = 0;
    auto flow = [&](uint32_t beat, size_t stage) {
        Moving m{msPerTick * beats[beat].tick, beat, stage};
        for (;;) {
            const size_t j = m.stage < stages ? tree.firstStop(m.stage, m.time) : SIZE_MAX;
            if (j == SIZE_MAX) {
                ticks[out] = beats[m.head].tick;
                heads[out] = m.head;
                ++out;
                if (waitingCount == 0)
                    return;
                m = waiting[--waitingCount];
                continue;
            }
            const double bt = tree.time(j);
            const uint32_t b = takeHead(j);
            // Merged into the stage's beat, or waiting while that beat goes ahead: which one
            // follows from the times, so it is written without a branch.
            const bool together = std::abs(m.time - bt) <= MergeWindowMs;
            beats[b].next = m.head | (uint32_t(together) - 1); // EndOfChain unless together
            waiting[waitingCount] = {m.time, m.head, j};
            waitingCount += !together;
            m = {bt, b, j + 1};
        }
    };

    for (uint32_t b = trackStarts[0]; b < trackStarts[1]; ++b)
        flow(b, 1);
    for (size_t k = 1; k < stages; ++k)
        while (head[k] < trackStarts[k + 1])
            flow(takeHead(k), k + 1);
    return out;
}

// Up to this many tracks the plain fold costs less than the pipeline's bookkeeping.
constexpr size_t FoldLimit = 16;

} // namespace

TickWindow::TickWindow(double msPerTick, double windowMs)
{
    // Beyond any two ticks' distance: ticks are 32-bit counts.
    constexpr double Far = 1e12;
    if (!(msPerTick > 0)) {
        // Every time is 0 ms: all are within.
        surelyWithin = int64_t(Far);
        surelyBeyond = int64_t(Far) + 1;
        return;
    }
    // A tick's time is below msPerTick × 2^31 and two ticks lie less than 2^32 apart: the two
    // products and their difference are each rounded by at most 2^-53 of that, which adds up to
    // less than this.
    const double error = msPerTick * 0x1p-18;
    // One tick more either way makes up for the rounding of these two divisions; equal ticks
    // have equal times, 0 ms apart.
    surelyWithin = int64_t(std::clamp(std::floor((windowMs - error) / msPerTick) - 1, 0.0, Far));
    surelyBeyond = int64_t(std::clamp(std::ceil((windowMs + error) / msPerTick) + 1, 0.0, Far));
}

size_t mergeTrackBeats(TrackBeat* beats, const std::vector<uint32_t>& trackStarts, double msPerTick,
                       int32_t* ticks, uint32_t* heads, ChartScratch& scratch)
{
    const size_t stages = trackStarts.empty() ? 0 : trackStarts.size() - 1;
    if (stages == 0)
        return 0;
    return stages <= FoldLimit ? foldTracks(beats, trackStarts, msPerTick, ticks, heads, scratch)
                               : flowTracks(beats, trackStarts, msPerTick, ticks, heads);
}

} // namespace Library
