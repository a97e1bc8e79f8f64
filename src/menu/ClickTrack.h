// ClickTrack: the click track of the audio offset calibration, made by the game itself: a short tick
// on every beat at a fixed tempo, the first of each bar higher, written once as a WAV file in the
// cache folder and streamed through the music channel so its position is the device's. Each tick
// comes a different share of a 60 Hz frame after its beat, too little for the ear to hear the beat
// waver, so the taps of one test fall at every point between two frames and not all at the same.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {
class AudioClip;
}

class ClickTrack {
public:
    static constexpr double kBpm = 100;
    static constexpr double kPeriodSeconds = 60.0 / kBpm;
    static constexpr int kBeats = 16; // the clip loops; its length is a whole number of beats
    static constexpr int kSampleRate = 44100;
    static constexpr double kLengthSeconds = kBeats * kPeriodSeconds;
    // How far the ticks spread after their beats: one frame at 60 fps, in kBeats even steps.
    static constexpr double kSpreadSeconds = 1.0 / 60.0;

    // The sample each tick starts on, and the same in seconds from the clip's start, beat by beat.
    static std::vector<size_t> ClickSamples();
    static std::vector<double> ClickSeconds();

    // 16-bit mono samples of the whole clip.
    static std::vector<int16_t> Samples();
    // A RIFF WAVE file of those samples.
    static std::vector<uint8_t> WavFile();
    // The clip, written to the cache folder when not there yet; null when it cannot be written.
    static std::shared_ptr<platform::AudioClip> Load();
    static std::string Path();
};
