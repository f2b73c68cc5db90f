/*
 * Checks how long sources play and how many voices they hold, on a manual clock that moves in
 * whole frames, so times can be compared almost exactly. Clip and NewSource set up a sound,
 * PlayingFor steps the engine until the source falls silent, and AudioSystem's voice count shows
 * what is still held. The mixer tests add a device through an SDL driver chosen in the
 * environment, which has to be set before OpenMixer.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "OggTestEncoder.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Prefab.h"
#include "engine/testing/TestEngine.h"

using namespace engine;

namespace {

std::shared_ptr<AudioClip> Clip(double seconds, const char* name = "clip") {
    int frequency = 8000;
    std::vector<float> samples(size_t(seconds * frequency), 0.25f);
    return AudioClip::FromSamples(name, samples, 1, frequency);
}

// The component is added before its clip is assigned, so nothing can start by itself at that
// point. Clearing playOnAwake keeps a test in charge of when the sound begins.
AudioSource* NewSource(std::shared_ptr<AudioClip> clip = nullptr) {
    auto* s = GameObject::Create("Speaker")->AddComponent<AudioSource>();
    s->playOnAwake = false;
    s->clip = std::move(clip);
    return s;
}

// Manual seconds until SOURCE stops playing (limit when it never stops).
double PlayingFor(TestEngine& t, AudioSource* source, double limit = 5) {
    double start = t.clock().Now();
    t.RunUntil([&] { return !source->isPlaying(); }, limit);
    return t.clock().Now() - start;
}

} // namespace

TEST(AudioSource, PlaysForExactlyTheClipLengthHeadless) {
    // Frame times that do and do not divide the length; the clip ends on the first frame
    // boundary at or after its length.
    struct Case {
        double frame, length, expected;
    };
    // With frames of 0.3 s a 0.5 s clip is still playing at 0.3 and ends at 0.6, the second
    // boundary.
    for (Case c : std::vector<Case>{{0.1, 0.5, 0.5}, {0.25, 1.0, 1.0}, {0.3, 0.5, 0.6}}) {
        SCOPED_TRACE(c.frame);
        TestEngine t(c.frame);
        auto* s = NewSource(Clip(c.length));
        s->Play();
        EXPECT_TRUE(s->isPlaying());
        EXPECT_NEAR(PlayingFor(t, s), c.expected, 1e-9);
    }
}

TEST(AudioSource, ReplayRestartsAndLoopKeepsGoing) {
    TestEngine t(0.1);
    auto* s = NewSource(Clip(1.0));
    s->Play();
    t.RunFor(0.6);
    EXPECT_NEAR(s->time(), 0.6, 1e-6);
    s->Play(); // from the beginning again
    EXPECT_FLOAT_EQ(s->time(), 0);
    // A full second and not the 0.4 s that were left, since the second Play started over.
    EXPECT_NEAR(PlayingFor(t, s), 1.0, 1e-9);

    s->loop = true;
    s->Play();
    // 23 frames are 2.3 s: two whole rounds of the 1 s clip and 0.3 s into the third.
    t.RunFrames(23);
    EXPECT_TRUE(s->isPlaying());
    EXPECT_NEAR(s->time(), 0.3, 1e-5);
    s->Stop();
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(AudioSystem::Get().voiceCount(), 0);
}

TEST(AudioSource, OneShotsOverlapAndCountAsPlaying) {
    TestEngine t(0.1);
    // No clip is set on the source; one-shots bring their own.
    auto* s = NewSource();
    s->PlayOneShot(Clip(0.3));
    t.RunFor(0.2);
    // These start at 0.2 s and end at 0.5 and 0.7 s, while the first ends at 0.3 s. From there the
    // source counts as playing for another 0.4 s.
    s->PlayOneShot(Clip(0.3));
    s->PlayOneShot(Clip(0.5));
    EXPECT_EQ(AudioSystem::Get().voiceCount(), 3);
    t.RunFor(0.1);
    EXPECT_EQ(AudioSystem::Get().voiceCount(), 2); // the first has ended
    EXPECT_NEAR(PlayingFor(t, s), 0.4, 1e-9);
    EXPECT_EQ(AudioSystem::Get().voiceCount(), 0);

    // Stop ends one-shots with the clip.
    s->clip = Clip(2);
    s->Play();
    s->PlayOneShot(Clip(2));
    s->Stop();
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(AudioSystem::Get().voiceCount(), 0);
}

TEST(AudioSource, PauseHoldsEverythingUntilUnPause) {
    TestEngine t(0.1);
    auto* s = NewSource(Clip(1.0));
    s->Play();
    s->PlayOneShot(Clip(0.5));
    t.RunFor(0.2);
    s->Pause();
    EXPECT_FALSE(s->isPlaying());
    s->PlayOneShot(Clip(0.1)); // joins the pause
    t.RunFor(3);
    EXPECT_FALSE(s->isPlaying());
    EXPECT_NEAR(s->time(), 0.2, 1e-6);
    // Paused voices are still held: the clip, the first one-shot and the one added during the
    // pause.
    EXPECT_EQ(AudioSystem::Get().voiceCount(), 3);
    s->UnPause();
    EXPECT_TRUE(s->isPlaying());
    // The clip had played 0.2 s of its 1.0 s. It outlasts the one-shots, which have 0.3 s and 0.1
    // s left.
    EXPECT_NEAR(PlayingFor(t, s), 0.8, 1e-9);
}

TEST(AudioSource, DisableAndDestroyEndTheirVoicesAndPlayOnAwakeStarts) {
    TestEngine t(0.1);
    auto* s = NewSource(Clip(5));
    s->Play();
    s->gameObject()->SetActive(false);
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(AudioSystem::Get().voiceCount(), 0);

    auto* go = GameObject::Create("Music");
    auto* music = go->AddComponent<AudioSource>();
    EXPECT_FALSE(music->isPlaying()); // no clip when it was enabled
    // The clip is assigned while the object is inactive, so it is the activation that has to start
    // it. This source keeps the default playOnAwake, unlike those from NewSource.
    go->SetActive(false);
    music->clip = Clip(5);
    music->loop = true;
    go->SetActive(true); // play on awake
    EXPECT_TRUE(music->isPlaying());
    Destroy(go);
    // The count is read after a tick, by which time the destroyed object must have given up its
    // looping voice.
    t.Tick();
    EXPECT_EQ(AudioSystem::Get().voiceCount(), 0);
}

TEST(AudioSource, MuteAndVolumeDoNotChangeTiming) {
    TestEngine t(0.1);
    auto* s = NewSource(Clip(0.5));
    s->mute = true;
    // Silent voices must still run for their full length, because game code may wait for isPlaying
    // to turn false.
    s->volume = 0;
    s->Play();
    EXPECT_NEAR(PlayingFor(t, s), 0.5, 1e-9);
}

TEST(AudioSource, PrefabPropertiesRoundTrip) {
    TestEngine t;
    auto clip = Clip(0.5, "bg02");
    auto* s = NewSource(clip);
    s->loop = true;
    s->volume = 0.25f;
    s->mute = true;
    PrefabContext ctx;
    nlohmann::json j = WriteGameObject(*s->gameObject(), ctx);
    auto& node = j["components"][0];
    EXPECT_EQ(node["type"], "AudioSource");
    // The prefab stores the clip by name, not its samples, so reading it back needs a resolver.
    EXPECT_EQ(node["clip"]["asset"], "bg02");
    PrefabContext readCtx;
    readCtx.resolver = [&](const std::string& name, const std::string& kind) {
        // Answers just for the expected name and kind; if either were written or asked for
        // wrongly, the clip would come back null and the check below would fail.
        return name == "bg02" && kind == AudioClip::kKind ? clip : nullptr;
    };
    auto built = BuildGameObject(j, readCtx, "");
    auto* r = built->GetComponent<AudioSource>();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->clip, clip);
    EXPECT_TRUE(r->loop);
    EXPECT_TRUE(r->mute);
    EXPECT_FALSE(r->playOnAwake);
    EXPECT_FLOAT_EQ(r->volume, 0.25f);
}

TEST(AudioMixer, DeviceFollowsTheVoices) {
    // SDL's dummy driver accepts audio without sound hardware, so this runs on machines that have
    // none.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    TestEngine t(0.1);
    ASSERT_TRUE(AudioSystem::Get().OpenMixer());
    EXPECT_EQ(AudioSystem::Get().deviceName(), "mixer");
    std::string error;
    // A stereo Ogg clip next to mono WAV clips: the device has to play both formats together.
    // Three seconds keeps them from running out during the checks.
    auto ogg = AudioClip::FromBytes("ogg", audiotest::EncodeOggTone(3, 2, 44100), &error);
    ASSERT_TRUE(ogg) << error;
    auto* s = NewSource(Clip(3));
    s->Play();
    s->PlayOneShot(ogg);
    s->PlayOneShot(Clip(3));
    EXPECT_EQ(AudioSystem::Get().deviceVoicesPlaying(), 3);
    s->Pause();
    t.Tick();
    EXPECT_EQ(AudioSystem::Get().deviceVoicesPlaying(), 0);
    s->UnPause();
    EXPECT_EQ(AudioSystem::Get().deviceVoicesPlaying(), 3);
    s->Stop();
    EXPECT_EQ(AudioSystem::Get().deviceVoicesPlaying(), 0);

    // Channels are reused, and a voice the engine ends is halted on the device.
    for (int i = 0; i < 40; ++i)
        s->PlayOneShot(Clip(0.2));
    EXPECT_EQ(AudioSystem::Get().deviceVoicesPlaying(), 40);
    // Manual time passes far quicker than real time, so the device would not have finished these
    // 0.2 s clips by itself.
    t.RunFor(0.25);
    EXPECT_EQ(AudioSystem::Get().deviceVoicesPlaying(), 0);
    EXPECT_FALSE(s->isPlaying());
}

TEST(AudioMixer, OggClipsKnowTheirExactLength) {
    struct Case {
        double seconds;
        int channels, frequency;
    };
    // The lengths are whole sample counts, 0.5 * 22050 = 11025 and 1.25 * 44100 = 55125. The tight
    // tolerance rejects a length rounded up to the codec's block size.
    for (Case c : std::vector<Case>{{0.5, 1, 22050}, {1.25, 2, 44100}}) {
        std::string error;
        auto clip = AudioClip::FromBytes(
            "tone", audiotest::EncodeOggTone(c.seconds, c.channels, c.frequency), &error);
        ASSERT_TRUE(clip) << error;
        EXPECT_EQ(clip->format(), AudioClip::Format::OggVorbis);
        EXPECT_EQ(clip->channels(), c.channels);
        EXPECT_EQ(clip->frequency(), c.frequency);
        EXPECT_NEAR(clip->length(), c.seconds, 1e-9);
    }
    // Sixty bytes keep the Ogg mark but lose the codec setup, so the data is recognised as Ogg and
    // then fails to decode.
    std::string truncated = audiotest::EncodeOggTone(0.5, 1, 22050).substr(0, 60);
    std::string error;
    EXPECT_EQ(AudioClip::FromBytes("cut", truncated, &error), nullptr);
    EXPECT_EQ(error.rfind("cut: bad Ogg Vorbis data", 0), 0u) << error;
}

TEST(AudioMixer, NoDeviceMeansSilentButTimedPlayback) {
    // SDL knows no driver of this name, so opening fails. Playback time comes from the engine's
    // clock and must not depend on the device.
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    TestEngine t(0.1);
    EXPECT_FALSE(AudioSystem::Get().OpenMixer());
    EXPECT_TRUE(t.log().Contains(LogLevel::Warning, "No sound device, playing silently"));
    EXPECT_EQ(AudioSystem::Get().deviceName(), "none");
    auto* s = NewSource(Clip(0.5));
    s->Play();
    EXPECT_NEAR(PlayingFor(t, s), 0.5, 1e-9);
}
