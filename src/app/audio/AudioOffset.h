// AudioOffset: how late the player hears the song, in whole milliseconds: the setting
// "audioOffsetMs", or for one run the command line's --audio-offset. The judgement takes it off a
// tap's time and the rig is shown where the song was that long ago, so a late speaker plays fair.
#pragma once

#include <string>

class AudioOffset {
public:
    static constexpr int MinMs = -300;
    static constexpr int MaxMs = 300;
    static constexpr const char* SettingKey = "audioOffsetMs";

    // The offset in force: the run's override when there is one, else the setting (0 when absent or
    // not a number), kept within MinMs...MaxMs.
    static int Ms();
    static double Seconds() { return Ms() / 1000.0; }

    // Writes the setting (clamped) to the settings store and its file.
    static void Save(int ms);

    // --audio-offset: replaces the setting for this run only.
    static void SetOverride(int ms);
    static void ClearOverride();
    static bool HasOverride();

    // A whole number of milliseconds within the range, as the command line gives it.
    static bool Parse(const std::string& text, int& ms);
    static int Clamp(int ms);
};
