/*
 * Forwards playback to the engine's audio system and keeps only the settings and the paused flag
 * itself. Starting and pausing go through Get, which creates the system on demand; stopping, the
 * queries and the destructor use Find, so they do nothing or report silence when there is none.
 */
#include "engine/audio/AudioSource.h"

#include "engine/audio/AudioSystem.h"
#include "engine/core/Debug.h"
#include "engine/core/Prefab.h"

namespace engine {

float AudioListener::volume = 1;
bool AudioListener::pause = false;

AudioSource::~AudioSource() {
    // Voices are matched by this object's address, so they must go before it can be reused.
    if (auto* s = AudioSystem::Find()) s->Stop(this);
}

void AudioSource::Play() {
    paused_ = false;
    // Runs even without a clip, and so also releases one-shots held by an earlier Pause.
    AudioSystem::Get().SetPaused(this, false);
    if (!clip) return;
    AudioSystem::Get().Play(this, clip, loop);
}

void AudioSource::PlayOneShot(std::shared_ptr<AudioClip> shot, float volumeScale) {
    if (!shot) {
        Debug::LogWarning("PlayOneShot was called with a null audio clip");
        return;
    }
    AudioSystem::Get().PlayOneShot(this, std::move(shot), volumeScale);
}

void AudioSource::Stop() {
    paused_ = false;
    if (auto* s = AudioSystem::Find()) s->Stop(this);
}

void AudioSource::Pause() {
    // Kept here as well as on the voices, so that one-shots started later also begin held.
    paused_ = true;
    AudioSystem::Get().SetPaused(this, true);
}

void AudioSource::UnPause() {
    paused_ = false;
    AudioSystem::Get().SetPaused(this, false);
}

bool AudioSource::isPlaying() const {
    auto* s = AudioSystem::Find();
    return !paused_ && s && s->IsPlaying(this);
}

float AudioSource::time() const {
    auto* s = AudioSystem::Find();
    return s ? float(s->MainTime(this)) : 0.0f;
}

void AudioSource::Serialize(PrefabArchive& ar) {
    Behaviour::Serialize(ar);
    ar.Field("clip", clip);
    ar.Field("loop", loop);
    ar.Field("playOnAwake", playOnAwake);
    ar.Field("mute", mute);
    ar.Field("volume", volume);
}

void AudioSource::OnEnable() {
    if (playOnAwake && clip) Play();
}

void AudioSource::OnDisable() {
    Stop();
}

} // namespace engine
