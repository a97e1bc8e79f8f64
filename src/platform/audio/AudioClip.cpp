// AudioClip: loading a sound file and learning its length.
#include "platform/audio/AudioClip.h"

#include "platform/audio/AudioBackend.h"
#include "platform/audio/AudioFileInfo.h"
#include "platform/core/Log.h"

#include <filesystem>

namespace platform {

// Makes a clip and learns its length in two steps. The file's own headers are tried first; if they
// can't be read, MixerClipLength supplies a length alone, and frequency and channels stay 0. A
// file that neither way can time is logged and gives null, as a missing one does.
std::shared_ptr<AudioClip> AudioClip::Load(const std::string& path, LoadType type)
{
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        Log::Write("AudioClip: no file " + path);
        return nullptr;
    }
    std::shared_ptr<AudioClip> clip(new AudioClip());
    clip->path = path;
    clip->name = std::filesystem::path(path).stem().string();
    clip->loadType = type;
    if (auto info = ReadAudioFileInfo(path)) {
        clip->length = info->duration;
        clip->frequency = info->sampleRate;
        clip->channels = info->channels;
    } else if (double d = MixerClipLength(*clip); d > 0) {
        clip->length = d;
    } else {
        Log::Write("AudioClip: not a sound file the game can play: " + path);
        return nullptr;
    }
    return clip;
}

AudioClip::~AudioClip()
{
    // Handles exist only once a backend has made them, so other clips need no release.
    if (music || chunk)
        CurrentAudioBackend().release(*this);
}

} // namespace platform
