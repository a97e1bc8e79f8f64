// AudioAnalysis: aubio's tempo ("complex" onsets feeding its beat tracker), onset and yinfast pitch
// objects, with the parameters tuned on the generated test songs (tools/charting): "complex" tracked
// them best of "specflux", "hfc", "energy" and "complex" (the others lost the slow ballad), and
// yinfast was the one pitch method confident on a full mix.
#include "Charting/AudioAnalysis.h"

#include <aubio/aubio.h>

#include <algorithm>
#include <cmath>

namespace Charting {
namespace {

constexpr unsigned Window = 1024;
constexpr unsigned Hop = 256;
constexpr unsigned PitchWindow = 1024;
constexpr unsigned PitchHop = 2 * Hop;  // a melody note lasts many steps: every other one is enough
constexpr float PitchConfidence = 0.8f; // yinfast's own confidence, below which a step has no pitch
constexpr float SilenceDb = -60;

} // namespace

struct AudioAnalyzer::Aubio {
    aubio_tempo_t* tempo = nullptr;
    aubio_onset_t* onset = nullptr;
    aubio_pitch_t* pitch = nullptr;
    fvec_t* in = nullptr;
    fvec_t* pitchIn = nullptr;
    fvec_t* out = nullptr;
    long steps = 0;
    ~Aubio()
    {
        if (tempo)
            del_aubio_tempo(tempo);
        if (onset)
            del_aubio_onset(onset);
        if (pitch)
            del_aubio_pitch(pitch);
        if (in)
            del_fvec(in);
        if (pitchIn)
            del_fvec(pitchIn);
        if (out)
            del_fvec(out);
    }
};

AudioAnalyzer::AudioAnalyzer(int sampleRate) : aubio(std::make_unique<Aubio>())
{
    const unsigned rate = unsigned(sampleRate);
    aubio->tempo = new_aubio_tempo("complex", Window, Hop, rate);
    aubio->onset = new_aubio_onset("specflux", Window, Hop, rate);
    aubio->pitch = new_aubio_pitch("yinfast", PitchWindow, PitchHop, rate);
    aubio_pitch_set_unit(aubio->pitch, "midi");
    aubio_pitch_set_silence(aubio->pitch, SilenceDb);
    aubio->in = new_fvec(Hop);
    aubio->pitchIn = new_fvec(PitchHop);
    aubio->out = new_fvec(1);
    features.hopSeconds = double(Hop) / sampleRate;
    pending.reserve(Hop);
}

AudioAnalyzer::~AudioAnalyzer() = default;

void AudioAnalyzer::Feed(const float* samples, size_t count)
{
    while (count > 0) {
        const size_t take = std::min(count, size_t(Hop) - pending.size());
        pending.insert(pending.end(), samples, samples + take);
        samples += take;
        count -= take;
        if (pending.size() == Hop) {
            step();
            pending.clear();
        }
    }
}

void AudioAnalyzer::step()
{
    Aubio& a = *aubio;
    std::copy(pending.begin(), pending.end(), a.in->data);
    aubio_tempo_do(a.tempo, a.in, a.out);
    if (a.out->data[0] != 0)
        features.beats.push_back(aubio_tempo_get_last_s(a.tempo));
    aubio_onset_do(a.onset, a.in, a.out);
    features.onset.push_back(aubio_onset_get_descriptor(a.onset));
    features.level.push_back(float(std::max(-100.0, double(aubio_db_spl(a.in)))));
    const size_t half = size_t(a.steps % 2) * Hop;
    std::copy(pending.begin(), pending.end(), a.pitchIn->data + half);
    if (half > 0) {
        aubio_pitch_do(a.pitch, a.pitchIn, a.out);
        const float key = a.out->data[0];
        const float pitch = aubio_pitch_get_confidence(a.pitch) >= PitchConfidence && key > 0 ? key : 0;
        features.pitch.back() = pitch;
        features.pitch.push_back(pitch);
    } else {
        features.pitch.push_back(0);
    }
    ++a.steps;
}

AudioFeatures AudioAnalyzer::Finish()
{
    if (!pending.empty()) {
        pending.resize(Hop, 0.0f);
        step();
        pending.clear();
    }
    return std::move(features);
}

} // namespace Charting
