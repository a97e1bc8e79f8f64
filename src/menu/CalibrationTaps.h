// CalibrationTaps: the tap test of the audio offset calibration. Each tap's error is its time minus
// the nearest click's; the offset is the median error of the last taps, refused while they scatter
// too much to trust.
#pragma once

#include <deque>
#include <vector>

class CalibrationTaps {
public:
    // The taps a result is taken from, and the most their interquartile range may span.
    static constexpr int kTapsNeeded = 16;
    static constexpr double kMaxSpreadMs = 40;

    struct Result {
        enum class Status { NeedMoreTaps, TooUneven, Measured };
        Status status = Status::NeedMoreTaps;
        int tapsLeft = kTapsNeeded; // taps still missing before a first result
        int offsetMs = 0;           // the median error, rounded and kept in range (Measured)
        double spreadMs = 0;        // interquartile range of the last taps (TooUneven, Measured)
    };

    // The signed distance in ms from the nearest click to a tap at clipSeconds into a track of
    // loopSeconds that loops, its clicks at clickSeconds into it; a tap late after a click is positive.
    static double ErrorMs(double clipSeconds, const std::vector<double>& clickSeconds, double loopSeconds);

    void addTap(double errorMs);
    void clear() { errors.clear(); }
    int count() const { return static_cast<int>(errors.size()); }
    Result result() const;

private:
    std::deque<double> errors; // the last kTapsNeeded, oldest first
};
