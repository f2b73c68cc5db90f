/*
 * Drives the sound component of a module from load to playback. Starting it gives the owner its
 * players in the sound module, and the owner's PlayMusic, pause and stop calls then act on them.
 * Volumes are stored per owner in the sound module, apart from the volume of a single source.
 * Without a sound module the owner never starts, and without the component its calls only log an
 * error.
 */
#include <gtest/gtest.h>

#include "engine/audio/AudioSystem.h"
#include "tests/ormek/OrmekTestSupport.h"
#include "tests/ormek/SoundTestSupport.h"

using namespace ormek;
using namespace ormektest;

TEST(Module_SoundComp, StartMakesTheOwnersPlayers) {
    SoundWorld w({"Jukebox"});
    ASSERT_NE(w.sound, nullptr);
    auto* box = w.Start<Jukebox>();
    ASSERT_EQ(box->State, ModelBaseState::Start);
    EXPECT_EQ(box->SoundComp->State, ModelCompBaseState::Start);
    ASSERT_EQ(w.sound->DataComp->ModelMusicPLayers.count("Jukebox"), 1u);
    EXPECT_NE(engine::GameObject::Find("SoundPlayers/Jukebox"), nullptr);
    EXPECT_EQ(w.t.log().Count(engine::LogLevel::Warning), 0u);
}

TEST(Module_SoundComp, PlaysClipsOfTheOwnersSoundBundle) {
    SoundWorld w({"Jukebox"});
    auto* box = w.Start<Jukebox>();
    ASSERT_NE(box, nullptr);

    engine::AudioSource* bg = box->PlayMusic("bg01", true);
    ASSERT_NE(bg, nullptr);
    ASSERT_NE(bg->clip, nullptr);
    // The clip lasts two seconds, so the half second run below can't reach its end, while the
    // effect is over by then.
    EXPECT_NEAR(bg->clip->length(), 2.0, 1e-6);
    EXPECT_TRUE(bg->loop);
    EXPECT_TRUE(bg->isPlaying());

    engine::AudioSource* fx = box->PlayMusic("hit", false);
    ASSERT_NE(fx, nullptr);
    EXPECT_NE(fx, bg);
    EXPECT_TRUE(fx->isPlaying());
    w.t.RunFor(0.5);
    EXPECT_FALSE(fx->isPlaying()); // an effect plays once
    EXPECT_TRUE(bg->isPlaying());

    // At a volume: the player takes it, the module's stored volume does not.
    EXPECT_EQ(box->PlayMusic("bg01", 0.5f, true), bg);
    EXPECT_FLOAT_EQ(bg->volume, 0.5f);
    // The 0.5 went to the source alone; the stored value is still 1.
    EXPECT_FLOAT_EQ(w.sound->GetBackMusicValue("Jukebox"), 1);

    box->PauseBackMusic();
    EXPECT_FALSE(bg->isPlaying());
    box->UnPauseBackMusic();
    EXPECT_TRUE(bg->isPlaying());
    box->StopBackMusic();
    EXPECT_FALSE(bg->isPlaying());
    EXPECT_EQ(w.t.log().Count(engine::LogLevel::Warning), 0u);
}

// Two owners play at once so that a setting leaking from one to the other would show. Jukebox's
// component is given the name "Radio", yet Jukebox's values change and Radio's stay at 1.
TEST(Module_SoundComp, VolumeSettersSpeakForTheOwnerOnly) {
    SoundWorld w({"Jukebox", "Radio"});
    auto* box = w.Start<Jukebox>();
    auto* radio = w.Start<Radio>();
    ASSERT_TRUE(box && radio);
    engine::AudioSource* boxBg = box->PlayMusic("bg01", true);
    engine::AudioSource* radioBg = radio->PlayMusic("bg01", true);
    ASSERT_TRUE(boxBg && radioBg);

    box->SoundComp->SetBackMusicValue("Radio", 0.5f); // the name is not used
    box->SoundComp->SetEffectMusicValue("Radio", 0.25f);
    EXPECT_FLOAT_EQ(w.sound->GetBackMusicValue("Jukebox"), 0.5f);
    EXPECT_FLOAT_EQ(w.sound->GetEffectMusicValue("Jukebox"), 0.25f);
    // Music that is already playing follows the new stored volume at once.
    EXPECT_FLOAT_EQ(boxBg->volume, 0.5f);
    EXPECT_FLOAT_EQ(w.sound->GetBackMusicValue("Radio"), 1);
    EXPECT_FLOAT_EQ(w.sound->GetEffectMusicValue("Radio"), 1);
    EXPECT_FLOAT_EQ(radioBg->volume, 1);
    // An effect started later takes its owner's stored value: 0.25 for Jukebox, 1 for Radio.
    EXPECT_FLOAT_EQ(box->PlayMusic("hit", false)->volume, 0.25f);
    EXPECT_FLOAT_EQ(radio->PlayMusic("hit", false)->volume, 1);
}

// The old music is stopped even though its replacement can't be found, so a wrong name leaves the
// owner silent instead of keeping the previous track.
TEST(Module_SoundComp, AMissingClipIsReportedAndPlaysNothing) {
    SoundWorld w({"Jukebox"});
    auto* box = w.Start<Jukebox>();
    ASSERT_NE(box, nullptr);
    engine::AudioSource* bg = box->PlayMusic("bg01", true);
    // Clears earlier entries, so the error found below must come from the missing clip.
    w.t.log().Clear();
    box->PlayMusic("nope", true);
    EXPECT_TRUE(w.t.log().Contains(engine::LogLevel::Error, "Asset文件不存在 ModelName = jukebox "
                                                            "BundleName = sound AssetName = nope"));
    EXPECT_FALSE(bg->isPlaying()); // the music it replaced is gone
    EXPECT_EQ(engine::AudioSystem::Get().voiceCount(), 0);
}

// The component stays at Close because its load fails, which keeps the owner at Loading however
// many frames pass.
TEST(Module_SoundComp, WithoutASoundModuleTheOwnerNeverStarts) {
    engine::TestEngine t;
    auto* box = Manager_ManagerModel::Instance()->StartModule<Jukebox>();
    t.RunFrames(3);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->State, ModelBaseState::Loading);
    EXPECT_EQ(box->SoundComp->State, ModelCompBaseState::Close);
    EXPECT_TRUE(t.log().Contains(engine::LogLevel::Error, "This Model No LoadEnd:SoundModule"));
    EXPECT_TRUE(t.log().Contains(engine::LogLevel::Error, "SoundModule User but No Load"));
}

// Mute starts normally but has no sound component, so each forwarder must log the error itself,
// and the two that return a source give null.
TEST(Module_SoundComp, ModuleForwardersNeedASoundComponent) {
    SoundWorld w({"Mute"});
    auto* mute = w.Start<Mute>();
    ASSERT_NE(mute, nullptr);
    struct Op {
        const char* name;
        std::function<void()> run;
    };
    std::vector<Op> ops = {
        {"PlayMusic", [&] { EXPECT_EQ(mute->PlayMusic("bg01", true), nullptr); }},
        {"PlayMusic value", [&] { EXPECT_EQ(mute->PlayMusic("bg01", 0.5f, true), nullptr); }},
        {"Stop", [&] { mute->StopBackMusic(); }},
        {"Pause", [&] { mute->PauseBackMusic(); }},
        {"UnPause", [&] { mute->UnPauseBackMusic(); }},
    };
    for (auto& op : ops) {
        SCOPED_TRACE(op.name);
        // Cleared before each call; otherwise the first call's error would satisfy the check for
        // the calls after it.
        w.t.log().Clear();
        op.run();
        EXPECT_TRUE(w.t.log().Contains(engine::LogLevel::Error, "Mute No Load SoundComp"));
    }
    EXPECT_EQ(engine::AudioSystem::Get().voiceCount(), 0);
}
