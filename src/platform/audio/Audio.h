// Audio: the sound system. Init opens the device through SDL_mixer when asked and able; otherwise
// (headless runs, machines without a sound card) a silent backend keeps every source's playback
// time on the game clock, so songs start, pause and end exactly as they would with sound.
#pragma once

#include <cstdint>

namespace platform {

class Audio {
public:
    // False only matters for the log: the silent backend is always there to fall back on.
    static bool Init(bool useDevice);
    // A silent device whose position moves in fills as a sound server's does, the fills' times
    // drawn from `seed`: headless runs on a device clock, the same every time.
    static void InitSimulatedDevice(uint32_t seed);
    // Once a frame: advances the silent clocks and notices sounds that finished on the device.
    static void Update();
    static void Shutdown();
    static bool UsingDevice();
    static bool IsInitialized();
    // The wall clock the device's fills are timed on, in seconds (AudioSource::HeardAt).
    static double Clock();
};

} // namespace platform
