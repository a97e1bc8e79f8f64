// AudioClip: a sound loaded from an MP3, OGG or WAV file. Music is streamed from the file while it
// plays; effects are decoded whole on load so they start at once. Its length comes from the file's
// headers, so the silent backend ends a song exactly when the real one would.
#pragma once

#include <memory>
#include <string>

namespace platform {

class AudioClip {
public:
    enum class LoadType { Streaming, DecompressOnLoad };

    // Null when the file cannot be read or is no sound the game can play.
    static std::shared_ptr<AudioClip> Load(const std::string& path, LoadType type = LoadType::Streaming);
    static std::shared_ptr<AudioClip> LoadEffect(const std::string& path)
    {
        return Load(path, LoadType::DecompressOnLoad);
    }

    ~AudioClip();
    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;

    std::string name; // the file name without folder and extension
    std::string path;
    LoadType loadType = LoadType::Streaming;
    double length = 0; // seconds
    int frequency = 0;
    int channels = 0;

    // Device handles, made by the device backend when the clip first plays there.
    void* music = nullptr; // Mix_Music*
    void* chunk = nullptr; // Mix_Chunk*
    int deviceSession = 0; // the device session the handles belong to

private:
    AudioClip() = default;
};

} // namespace platform
