// SongClock: the run's song time, taken from the sound device where there is one.
#include "game/rules/SongClock.h"

#include "platform/App.h"
#include "platform/audio/Audio.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Time.h"

#include <algorithm>
#include <cmath>

using namespace platform;

void SongClock::Start(AudioSource* song, double from)
{
    if (!song) {
        Start(Device{}, from);
        return;
    }
    Start([song] { return Read(*song); }, from);
}

SongClock::DeviceReading SongClock::Read(AudioSource& song)
{
    DeviceReading r;
    r.playing = Audio::UsingDevice() && song.isPlaying();
    if (r.playing) {
        r.seconds = song.time();
        r.leadSeconds = App::WallLead();
    }
    return r;
}

void SongClock::Start(Device reading, double from)
{
    source = std::move(reading);
    value = std::max(0.0, from);
    run();
}

void SongClock::Pause()
{
    sync();
    isRunning = false;
}

void SongClock::Resume()
{
    sync();
    run();
}

void SongClock::Stop()
{
    sync();
    isRunning = false;
    source = nullptr;
}

double SongClock::Now()
{
    sync();
    return value;
}

double SongClock::At(double gameTime)
{
    sync();
    if (!isRunning || awaiting)
        return value;
    return std::max(0.0, value - (Time::timeAsDouble - gameTime));
}

bool SongClock::JumpedThisStep()
{
    sync();
    return jumpedStep == Time::frameCount;
}

void SongClock::sync()
{
    if (syncedStep == Time::frameCount)
        return;
    syncedStep = Time::frameCount;
    const double dt = Time::timeAsDouble - syncedAt;
    syncedAt = Time::timeAsDouble;
    if (!isRunning)
        return;
    const double before = value;
    advance(dt);
    ++stepCount;
    if (keepAdvances)
        stepAdvances.push_back(value - before);
}

void SongClock::advance(double dt)
{
    if (stepCount < playback.size()) {
        awaiting = false;
        value += playback[stepCount];
        return;
    }
    const DeviceReading now = source ? source() : DeviceReading{};
    if (!now.playing) {
        awaiting = false;
        // The game clock: headless, or the song's file has ended while the course runs on.
        value += dt;
        return;
    }
    // The device is read now, while this step may be catching up on a long frame: its position at
    // the step's own time is that much less.
    const double reading = now.seconds;
    const double atStep = reading - now.leadSeconds;
    if (awaiting) {
        if (firstReading < 0)
            firstReading = reading;
        bool started = false;
        const double before = value;
        value = Await(value, atStep, firstReading, started);
        awaiting = !started;
        if (value - before > snapSeconds)
            jumpedStep = Time::frameCount;
        return;
    }
    const double ranOn = value + dt;
    value = Follow(value, dt, std::max(0.0, atStep));
    if (value - ranOn > snapSeconds)
        jumpedStep = Time::frameCount;
}

void SongClock::run()
{
    isRunning = true;
    // Stands until the device moves.
    awaiting = true;
    firstReading = -1;
    // The song starts (or goes on) within this step: the clock first moves on the next one.
    syncedStep = Time::frameCount;
    syncedAt = Time::timeAsDouble;
}

void SongClock::PlayBack(std::vector<double> recorded)
{
    playback = std::move(recorded);
}

double SongClock::NextAdvance(double step) const
{
    return stepCount < playback.size() ? playback[stepCount] : step;
}

double SongClock::Follow(double clock, double dt, double device)
{
    const double predicted = clock + dt;
    const double gap = device - predicted;
    if (gap > snapSeconds)
        return device;
    if (gap < -snapSeconds)
        return std::max(clock, device); // ahead: wait for the music rather than run back
    return std::max(clock, predicted + gap * (1.0 - std::exp(-dt / convergeSeconds)));
}

double SongClock::Await(double clock, double device, double first, bool& started)
{
    started = device > first;
    return started ? std::max(clock, device) : clock;
}
