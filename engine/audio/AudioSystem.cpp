/*
 * Keeps one list of voices and times it by frame, with the sound device as an optional follower.
 * Play and PlayOneShot append a voice and start it on the device if one is open. OnFrameStart
 * advances positions and drops finished voices, and OnEndOfFrame passes on changes through Sync. A
 * null source marks a voice for removal, and a device handle of -1 means it has no device voice,
 * which the helpers skip.
 */
#include "engine/audio/AudioSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/assets/AudioClip.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Debug.h"
#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/core/WindowLibrary.h"

namespace engine {

namespace {

// Written once, from the window library's entry point inside LoadWindowLibrary's call_once,
// and read only after that call has returned.
AudioDeviceOpener g_mixerOpener = nullptr;

std::unique_ptr<AudioDevice> OpenMixerFromWindowLibrary(std::string* error) {
    // Loading comes first because it is what installs the opener tested below.
    if (!LoadWindowLibrary(error)) return nullptr;
    if (!g_mixerOpener) {
        *error = "the window library " + WindowLibraryPath() + " installed no sound device";
        return nullptr;
    }
    return g_mixerOpener(error);
}

} // namespace

void SetMixerDeviceOpener(AudioDeviceOpener opener) {
    g_mixerOpener = opener;
}

AudioSystem::AudioSystem() = default;

AudioSystem::~AudioSystem() {
    // Handles mean something only to the open device, so voices are stopped before it is
    // destroyed.
    for (auto& v : voices_)
        EndVoice(v);
    voices_.clear();
    device_.reset();
}

AudioSystem& AudioSystem::Get() {
    return Engine::Current().EnsureSystem<AudioSystem>();
}

AudioSystem* AudioSystem::Find() {
    Engine* e = Engine::CurrentOrNull();
    return e ? e->GetSystem<AudioSystem>() : nullptr;
}

bool AudioSystem::OpenMixer() {
    if (device_) return true;
    std::string error;
    device_ = OpenMixerFromWindowLibrary(&error);
    if (!device_) {
        Debug::LogWarning("No sound device, playing silently: " + error);
        return false;
    }
    // Voices that started before the device opened join it where they are.
    for (auto& v : voices_)
        StartOnDevice(v);
    return true;
}

// The voices stay in the list with their handles cleared, so timing goes on and a later OpenMixer
// can start them again.
void AudioSystem::CloseDevice() {
    for (auto& v : voices_)
        EndVoice(v);
    device_.reset();
}

std::string AudioSystem::deviceName() const {
    return device_ ? device_->name() : "none";
}

int AudioSystem::deviceVoicesPlaying() const {
    return device_ ? device_->SoundingCount() : 0;
}

float AudioSystem::VolumeOf(const Voice& v) const {
    const AudioSource* s = v.owner.get();
    if (!s || s->mute) return 0;
    // Only the product is clamped, so a scale above 1 can lift a quiet source: 0.25 * 2 * 1 gives
    // 0.5.
    return std::clamp(s->volume * v.volumeScale * AudioListener::volume, 0.0f, 1.0f);
}

void AudioSystem::StartOnDevice(Voice& v) {
    // The handle check keeps a voice from being started twice.
    if (!device_ || v.device >= 0) return;
    v.device = device_->Start(v.clip, v.loop, VolumeOf(v));
    v.sentVolume = VolumeOf(v);
    v.sentPaused = false;
    // Start has no pause argument, so a voice that should be held is paused here at once. If Start
    // failed, the handle is -1, Sync returns early and the voice is timed without sound.
    Sync(v);
}

void AudioSystem::EndVoice(Voice& v) {
    if (device_ && v.device >= 0) device_->Stop(v.device);
    // The device may give the same number to another voice, so the old handle must not be used
    // again.
    v.device = -1;
}

void AudioSystem::Sync(Voice& v) {
    if (!device_ || v.device < 0) return;
    float vol = VolumeOf(v);
    // Comparing with the last value sent limits device calls to real changes.
    if (vol != v.sentVolume) {
        device_->SetVolume(v.device, vol);
        v.sentVolume = vol;
    }
    bool paused = v.paused || AudioListener::pause;
    if (paused != v.sentPaused) {
        device_->SetPaused(v.device, paused);
        v.sentPaused = paused;
    }
}

void AudioSystem::Play(AudioSource* source, std::shared_ptr<AudioClip> clip, bool loop) {
    for (auto& v : voices_) {
        if (v.source == source && v.main) {
            EndVoice(v);
            // Only marked here, because erasing inside the loop would invalidate its iterators.
            v.source = nullptr; // removed below
        }
    }
    std::erase_if(voices_, [](const Voice& v) { return v.source == nullptr; });
    // The source's previous clip has already ended by now, so a null or zero-length clip leaves it
    // with one-shots at most.
    if (!clip || clip->length() <= 0) return;
    Voice v;
    v.source = source;
    v.owner = source;
    v.clip = std::move(clip);
    v.loop = loop;
    v.main = true;
    voices_.push_back(std::move(v));
    StartOnDevice(voices_.back());
}

void AudioSystem::PlayOneShot(AudioSource* source, std::shared_ptr<AudioClip> clip,
                              float volumeScale) {
    if (!clip || clip->length() <= 0) return;
    Voice v;
    v.source = source;
    v.owner = source;
    v.clip = std::move(clip);
    v.volumeScale = volumeScale;
    // A paused source holds its new one-shots too, until UnPause.
    v.paused = source && source->isPaused();
    voices_.push_back(std::move(v));
    StartOnDevice(voices_.back());
}

void AudioSystem::Stop(AudioSource* source) {
    for (auto& v : voices_)
        if (v.source == source) EndVoice(v);
    std::erase_if(voices_, [source](const Voice& v) { return v.source == source; });
}

void AudioSystem::SetPaused(AudioSource* source, bool paused) {
    for (auto& v : voices_) {
        if (v.source != source) continue;
        v.paused = paused;
        Sync(v);
    }
}

bool AudioSystem::IsPlaying(const AudioSource* source) const {
    for (auto& v : voices_)
        if (v.source == source && !v.paused) return true;
    return false;
}

double AudioSystem::MainTime(const AudioSource* source) const {
    for (auto& v : voices_)
        if (v.source == source && v.main) return v.position;
    return 0;
}

void AudioSystem::OnFrameStart() {
    double dt = Time::unscaledDeltaTime();
    for (auto& v : voices_) {
        if (!v.owner) {
            EndVoice(v);
            v.source = nullptr;
            continue;
        }
        if (v.paused || AudioListener::pause) continue;
        v.position += dt;
        double length = v.clip->length();
        // Summed frame times can land a hair short of the length; the tolerance ends the clip on
        // this frame instead of one later.
        if (v.position < length - 1e-9) continue;
        if (v.loop) {
            // Keeps the overshoot so loops do not drift: a 2 second clip at 2.1 goes on from 0.1,
            // even if one long frame spans several rounds.
            v.position = std::fmod(v.position, length);
        } else {
            EndVoice(v);
            v.source = nullptr;
        }
    }
    std::erase_if(voices_, [](const Voice& v) { return v.source == nullptr; });
}

void AudioSystem::OnEndOfFrame() {
    // Volume, mute and the listener's statics are plain fields that can change without a call
    // here, so every voice is compared once a frame.
    for (auto& v : voices_)
        Sync(v);
}

} // namespace engine
