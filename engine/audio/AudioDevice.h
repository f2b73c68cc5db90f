#pragma once
// Internal to engine/audio: a sound device that plays clips as numbered voices.
#include <memory>
#include <string>

namespace engine {

class AudioClip;

class AudioDevice {
public:
    virtual ~AudioDevice() = default;
    virtual std::string name() const = 0;
    // A handle for the new voice, or -1 (error logged).
    virtual int Start(const std::shared_ptr<AudioClip>& clip, bool loop, float volume) = 0;
    virtual void Stop(int handle) = 0;
    virtual void SetPaused(int handle, bool paused) = 0;
    virtual void SetVolume(int handle, float volume) = 0;
    virtual bool IsSounding(int handle) const = 0;
    virtual int SoundingCount() const = 0;
};

// Opens a sound device; nullptr with ERROR set when none opens.
using AudioDeviceOpener = std::unique_ptr<AudioDevice> (*)(std::string* error);

// The window library installs the SDL2_mixer device's opener when it is loaded.
void SetMixerDeviceOpener(AudioDeviceOpener opener);

// The SDL2_mixer device (defined in the window library); nullptr with ERROR set when no
// device opens.
std::unique_ptr<AudioDevice> OpenMixerDevice(std::string* error);

} // namespace engine
