#pragma once
// AudioSource: plays clips at its object. One clip at a time through Play (looping or not),
// any number of overlapping one-shots through PlayOneShot. Playback advances with the engine
// clock whether or not a sound device is open, so isPlaying() is true for exactly a clip's
// length (or until stopped) in headless runs and tests too.
#include <memory>

#include "engine/assets/AudioClip.h"
#include "engine/core/Component.h"

namespace engine {

class AudioSource : public Behaviour {
public:
    ~AudioSource() override;

    std::shared_ptr<AudioClip> clip;
    bool loop = false;
    bool playOnAwake = true;
    bool mute = false;
    float volume = 1; // 0..1

    // Starts clip from the beginning (restarting it if it plays); one-shots go on.
    void Play();
    // Plays CLIP once on top of whatever this source plays, at volume x VOLUMESCALE.
    void PlayOneShot(std::shared_ptr<AudioClip> clip, float volumeScale = 1);
    // Stops the clip and every one-shot.
    void Stop();
    // Holds everything this source plays, and goes on from the same place.
    void Pause();
    void UnPause();

    // Something (the clip or a one-shot) is sounding; false while paused.
    bool isPlaying() const;
    bool isPaused() const { return paused_; }
    // Seconds into the clip started by Play (0 when it is not playing).
    float time() const;

    void Serialize(PrefabArchive& archive) override;
    void OnEnable() override;
    void OnDisable() override;

private:
    bool paused_ = false;
};

// AudioListener: the ears of the scene. Its statics scale and hold every source.
class AudioListener : public Behaviour {
public:
    static float volume; // master volume 0..1
    static bool pause;   // holds every source while true
};

} // namespace engine
