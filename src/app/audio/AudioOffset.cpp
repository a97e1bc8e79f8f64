// AudioOffset: the setting, the run's override and the command line's form of the offset.
#include "app/audio/AudioOffset.h"

#include "app/store/Stored.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <optional>

namespace {

std::optional<int>& override()
{
    static std::optional<int> value;
    return value;
}

} // namespace

int AudioOffset::Clamp(int ms)
{
    return std::clamp(ms, MinMs, MaxMs);
}

int AudioOffset::Ms()
{
    if (override())
        return *override();
    // A hand-edited or older settings file may hold text or a fraction: AsInt reads both, and a
    // value out of range is brought back into it rather than thrown away.
    return Clamp(Stored::GetDataSetting(SettingKey).AsInt());
}

void AudioOffset::Save(int ms)
{
    Stored::SaveDataSetting(SettingKey, platform::JSONNode(Clamp(ms)));
}

void AudioOffset::SetOverride(int ms)
{
    override() = Clamp(ms);
}

void AudioOffset::ClearOverride()
{
    override().reset();
}

bool AudioOffset::HasOverride()
{
    return override().has_value();
}

bool AudioOffset::Parse(const std::string& text, int& ms)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (errno != 0 || end == text.c_str() || *end != '\0' || value < MinMs || value > MaxMs)
        return false;
    ms = static_cast<int>(value);
    return true;
}
