#pragma once
// AudioSystem: the voices of every audio source, timed on the engine clock, and the sound
// device they play through. Headless it keeps time only; the windowed backend opens the
// SDL2_mixer device, which then follows the voices (start, stop, pause, volume).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/EngineSystem.h"
#include "engine/core/Object.h"

namespace engine {

class AudioClip;
class AudioSource;
class AudioDevice;

class AudioSystem : public EngineSystem {
public:
    AudioSystem();
    ~AudioSystem() override;

    // The running engine's audio system (created on first use).
    static AudioSystem& Get();
    // The running engine's audio system when it has one.
    static AudioSystem* Find();

    // Opens the SDL2_mixer device. On failure (no sound device) logs a warning and returns
    // false; timing goes on without sound.
    bool OpenMixer();
    void CloseDevice();
    // "mixer" or "none".
    std::string deviceName() const;
    // Device voices sounding now (always 0 without a device).
    int deviceVoicesPlaying() const;

    // Voices of SOURCE: the clip started by Play and its one-shots.
    void Play(AudioSource* source, std::shared_ptr<AudioClip> clip, bool loop);
    void PlayOneShot(AudioSource* source, std::shared_ptr<AudioClip> clip, float volumeScale);
    void Stop(AudioSource* source);
    void SetPaused(AudioSource* source, bool paused);
    bool IsPlaying(const AudioSource* source) const;
    double MainTime(const AudioSource* source) const;
    int voiceCount() const { return int(voices_.size()); }

    int order() const override { return -100; }
    // Moves every voice on by the frame's unscaled time and ends the finished ones.
    void OnFrameStart() override;
    // Sends volume and pause changes made during the frame to the device.
    void OnEndOfFrame() override;

private:
    struct Voice {
        const AudioSource* source = nullptr;
        Ref<AudioSource> owner;
        std::shared_ptr<AudioClip> clip;
        double position = 0;
        bool loop = false;
        bool main = false; // started by Play (not a one-shot)
        bool paused = false;
        float volumeScale = 1;
        float sentVolume = -1;
        bool sentPaused = false;
        int device = -1; // device handle
    };
    float VolumeOf(const Voice& v) const;
    void StartOnDevice(Voice& v);
    void EndVoice(Voice& v);
    void Sync(Voice& v);

    std::vector<Voice> voices_;
    std::unique_ptr<AudioDevice> device_;
};

} // namespace engine
