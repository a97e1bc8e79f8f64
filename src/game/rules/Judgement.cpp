// Judgement: the windows a landing's timing error is judged by.
#include "game/rules/Judgement.h"

#include <cmath>
#include <numeric>

namespace judgement {

// Grades timing errors and sums up a run's grades. Judge compares the rounded distance with the
// windows, and Tally stores the unrounded error of each kept landing. Mean and spread are then
// worked out from those stored errors on request.
double RoundedMs(double errorMs)
{
    return std::round(errorMs * 10.0) / 10.0;
}

Grade Judge(double errorMs, const Windows& windows)
{
    const double distance = std::abs(RoundedMs(errorMs));
    // Edges are inclusive: with a 30 ms window, 30.04 rounds to 30.0 and is Perfect, 30.06 rounds
    // to 30.1 and is not.
    if (distance <= windows.perfectMs)
        return Grade::Perfect;
    if (distance <= windows.goodMs)
        return Grade::Good;
    return Grade::Miss;
}

const char* GradeKey(Grade grade)
{
    switch (grade) {
    case Grade::Perfect:
        return "judgement_perfect";
    case Grade::Good:
        return "judgement_good";
    case Grade::Miss:
        break;
    }
    return "judgement_miss";
}

void Tally::Add(Grade grade, double errorMs)
{
    switch (grade) {
    case Grade::Perfect:
        ++perfect;
        break;
    case Grade::Good:
        ++good;
        break;
    case Grade::Miss:
        ++miss;
        // Returns before the push below.
        return;
    }
    errorsMs.push_back(errorMs);
}

double Tally::accuracyPercent() const
{
    if (judged() == 0)
        return 100;
    // Three perfect, one good and one miss give 3.5 * 100 / 5 = 70.
    return (perfect + 0.5 * good) * 100.0 / judged();
}

double Tally::meanMs() const
{
    if (errorsMs.empty())
        return 0;
    return std::accumulate(errorsMs.begin(), errorsMs.end(), 0.0) / static_cast<double>(errorsMs.size());
}

double Tally::spreadMs() const
{
    if (errorsMs.empty())
        return 0;
    const double mean = meanMs();
    double sum = 0;
    for (double e : errorsMs)
        sum += (e - mean) * (e - mean);
    // Divides by the count itself, so a single landing gives 0.
    return std::sqrt(sum / static_cast<double>(errorsMs.size()));
}

} // namespace judgement
