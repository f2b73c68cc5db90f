/*
 * Checks the SoundModule's players and volumes on a test engine whose clock the tests advance
 * themselves. InitModelSoundPlayer gives each named module an object under SoundPlayers; a looping
 * background player and a growing set of effect players are added to it on first use. PlayMusic's
 * last argument chooses between the two, and each kind has its own stored volume. The tests
 * compare the returned AudioSource pointers to tell a reused player from a new one, and let time
 * pass to see clips end, loop or hold.
 */
#include <gtest/gtest.h>

#include "engine/audio/AudioSystem.h"
#include "engine/core/SceneManager.h"
#include "engine/testing/TestEngine.h"
#include "ormek/Manager_ManagerModel.h"
#include "ormek/Modules/SoundModule/SoundModule.h"

using namespace ormek;
using engine::AudioSource;

namespace {

// Makes a mono clip of constant samples in memory, so no audio file is needed. Only the duration
// matters: Clip(2) has 2 * 8000 = 16000 samples and lasts 2 s.
std::shared_ptr<engine::AudioClip> Clip(double seconds, const char* name = "clip") {
    int frequency = 8000;
    std::vector<float> samples(size_t(seconds * frequency), 0.25f);
    return engine::AudioClip::FromSamples(name, samples, 1, frequency);
}

struct SoundFixture : ::testing::Test {
    engine::TestEngine t{0.1};
    SoundModule* sound = nullptr;
    void SetUp() override {
        sound = Manager_ManagerModel::Instance()->StartModule<SoundModule>();
        t.Tick();
        // A fatal failure in SetUp keeps the test body from running, so the tests can use sound
        // without checking it.
        ASSERT_EQ(sound->State, ModelBaseState::Start);
        sound->InitModelSoundPlayer("Game");
    }
    // Looks the entry up with at(), which throws for an unknown name, so a test cannot create an
    // entry by asking for it.
    SoundDataComp::ModelSoundPlayerData& Data(const std::string& name = "Game") {
        return sound->DataComp->ModelMusicPLayers.at(name);
    }
    // Counts the background player and the effect players together, as all of them are components
    // of one object.
    size_t Sources(const std::string& name = "Game") {
        return Data(name).ModelPlayer->GetComponents<AudioSource>().size();
    }
};

} // namespace

TEST_F(SoundFixture, PlayersLiveUnderOneListenerObjectKeptAcrossLoads) {
    engine::GameObject* root = sound->SoundPlayers();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->name, "SoundPlayers");
    EXPECT_NE(root->GetComponent<engine::AudioListener>(), nullptr);
    EXPECT_TRUE(root->scene()->persistent());

    sound->InitModelSoundPlayer("Game"); // a second call changes nothing
    // The second InitModelSoundPlayer call for the same name must not add another child or replace
    // the first one.
    ASSERT_EQ(root->children().size(), 1u);
    engine::GameObject* player = root->children()[0].get();
    EXPECT_EQ(player->name, "Game");
    EXPECT_EQ(Data().ModelPlayer.get(), player);
    EXPECT_EQ(player->transform()->localPosition(), glm::vec3(0));
    EXPECT_EQ(player->transform()->localScale(), glm::vec3(1));
    EXPECT_FLOAT_EQ(Data().MusicValue, 1);
    EXPECT_FLOAT_EQ(Data().SoundValue, 1);
    EXPECT_EQ(Sources(), 0u); // players are made on first use

    engine::SceneManager::RegisterScene("Other", R"({"objects": [{"name": "X"}]})", "x.json");
    // Loading another scene would normally remove the root. It stays because it lives in a
    // persistent scene, and it must still be able to play afterwards.
    engine::SceneManager::LoadScene("Other");
    t.RunFrames(2);
    EXPECT_NE(engine::GameObject::Find("SoundPlayers/Game"), nullptr);
    AudioSource* bg = sound->PlayMusic("Game", Clip(1), true);
    ASSERT_NE(bg, nullptr);
    EXPECT_TRUE(bg->isPlaying());
}

TEST_F(SoundFixture, EffectPlayersAreReusedOnceSilentAndOtherwiseAdded) {
    auto shortClip = Clip(0.3);
    AudioSource* a = sound->PlayMusic("Game", shortClip, false);
    t.Tick();
    AudioSource* b = sound->PlayMusic("Game", shortClip, false);
    AudioSource* c = sound->PlayMusic("Game", shortClip, false);
    ASSERT_TRUE(a && b && c);
    EXPECT_NE(a, b);
    EXPECT_NE(b, c);
    EXPECT_NE(a, c);
    // Each request came while the earlier players were still sounding, so each had to add one:
    // three requests, three players.
    EXPECT_EQ(Data().EffectMusicPlayer.size(), 3u);
    EXPECT_TRUE(a->isPlaying() && b->isPlaying() && c->isPlaying());

    t.RunUntil([&] { return !a->isPlaying() && !b->isPlaying() && !c->isPlaying(); }, 2);
    // The search starts at the first player made. With all three silent it returns a; on the next
    // request a is busy, so b is taken and the count stays at 3.
    EXPECT_EQ(sound->PlayMusic("Game", shortClip, false), a);
    // While the first sounds again, the next request takes the second.
    EXPECT_EQ(sound->PlayMusic("Game", shortClip, false), b);
    EXPECT_EQ(Data().EffectMusicPlayer.size(), 3u);
    EXPECT_FALSE(a->loop); // effects play once
}

TEST_F(SoundFixture, EffectVolumeReachesExistingAndLaterPlayers) {
    auto clip = Clip(1);
    AudioSource* first = sound->PlayMusic("Game", clip, false);
    // The call does two things that are checked separately: it changes players that already exist
    // and stores the value for those made later.
    sound->SetEffectMusicValue("Game", 0.2f);
    EXPECT_FLOAT_EQ(first->volume, 0.2f);
    // No time has passed, so the first player is still sounding and this request has to make a new
    // one, which must take its volume from the stored 0.2.
    AudioSource* second = sound->PlayMusic("Game", clip, false);
    ASSERT_NE(second, first);
    EXPECT_FLOAT_EQ(second->volume, 0.2f);
    EXPECT_FLOAT_EQ(sound->GetEffectMusicValue("Game"), 0.2f);
    // The background volume is a separate setting.
    EXPECT_FLOAT_EQ(sound->GetBackMusicValue("Game"), 1);
}

TEST_F(SoundFixture, PlayWithVolumeSetsThePlayerButNotTheStoredValue) {
    // The overload with a volume changes only the source it plays on. The stored setting, which
    // the getter returns, stays at 1.
    AudioSource* bg = sound->PlayMusic("Game", Clip(2), 0.3f, true);
    ASSERT_NE(bg, nullptr);
    EXPECT_FLOAT_EQ(bg->volume, 0.3f);
    EXPECT_FLOAT_EQ(sound->GetBackMusicValue("Game"), 1);

    AudioSource* fx = sound->PlayMusic("Game", Clip(0.2), 0.4f, false);
    ASSERT_NE(fx, nullptr);
    EXPECT_FLOAT_EQ(fx->volume, 0.4f);
    EXPECT_FLOAT_EQ(sound->GetEffectMusicValue("Game"), 1);
    // 0.5 s outlasts the 0.2 s clip, so the same player is silent and gets reused. Reuse does not
    // write the stored volume back to it.
    t.RunFor(0.5);
    // The effect player keeps 0.4 for its next one-shot, until the next volume change.
    EXPECT_EQ(sound->PlayMusic("Game", Clip(0.2), false), fx);
    EXPECT_FLOAT_EQ(fx->volume, 0.4f);
    sound->SetEffectMusicValue("Game", 0.7f);
    EXPECT_FLOAT_EQ(fx->volume, 0.7f);
}

TEST_F(SoundFixture, BackgroundLoopsRestartsOnReplayAndIsApartFromEffects) {
    auto music = Clip(1);
    AudioSource* bg = sound->PlayMusic("Game", music, true);
    ASSERT_NE(bg, nullptr);
    EXPECT_TRUE(bg->loop);
    EXPECT_FLOAT_EQ(bg->volume, 1);
    EXPECT_EQ(bg->clip, music);
    t.RunFor(1.5);
    EXPECT_TRUE(bg->isPlaying()); // looping past the clip's length
    // 1.5 s into a 1 s clip leaves 0.5 s into the second pass.
    EXPECT_NEAR(bg->time(), 0.5, 1e-4);

    // An effect plays on its own player and leaves the music alone.
    AudioSource* fx = sound->PlayMusic("Game", Clip(0.2), false);
    EXPECT_NE(fx, bg);
    EXPECT_TRUE(bg->isPlaying());
    EXPECT_EQ(Data().BackMusicPlayer.get(), bg);

    EXPECT_EQ(sound->PlayMusic("Game", music, true), bg); // one background player
    // Playing the same clip again starts it from the beginning; the position was 0.5 before.
    EXPECT_FLOAT_EQ(bg->time(), 0);
    auto other = Clip(3, "other");
    sound->PlayMusic("Game", other, true);
    EXPECT_EQ(bg->clip, other);
    // One background player and one effect player, although the music was started three times.
    EXPECT_EQ(Sources(), 2u);
}

TEST_F(SoundFixture, PauseHoldsTheMusicWhereItIsAndStopEndsIt) {
    AudioSource* bg = sound->PlayMusic("Game", Clip(2), true);
    t.RunFor(0.5);
    sound->PauseBackMusic("Game");
    EXPECT_FALSE(bg->isPlaying());
    EXPECT_TRUE(bg->isPaused());
    t.RunFor(1.0);
    sound->UnPauseBackMusic("Game");
    EXPECT_TRUE(bg->isPlaying());
    // The 1.0 s spent paused does not count, so playback goes on from 0.5, and 0.3 s later stands
    // at 0.8.
    EXPECT_NEAR(bg->time(), 0.5, 1e-4);
    t.RunFor(0.3);
    EXPECT_NEAR(bg->time(), 0.8, 1e-4);

    // Pausing the music does not hold the effects.
    AudioSource* fx = sound->PlayMusic("Game", Clip(1), false);
    sound->PauseBackMusic("Game");
    EXPECT_TRUE(fx->isPlaying());

    // The music is paused at this point. Stopping also clears the pause, so the UnPause that
    // follows has nothing to resume.
    sound->StopBackMusic("Game");
    EXPECT_FALSE(bg->isPlaying());
    EXPECT_FALSE(bg->isPaused());
    sound->UnPauseBackMusic("Game");
    EXPECT_FALSE(bg->isPlaying());
}

TEST_F(SoundFixture, BackgroundCommandsBeforeAnyMusicMakeThePlayer) {
    // No music has been played yet. Setting the volume creates the looping player, and the later
    // PlayMusic must reuse it and keep its 0.5.
    sound->SetBackMusicValue("Game", 0.5f);
    AudioSource* bg = Data().BackMusicPlayer.get();
    ASSERT_NE(bg, nullptr);
    EXPECT_FLOAT_EQ(bg->volume, 0.5f);
    EXPECT_TRUE(bg->loop);
    EXPECT_FLOAT_EQ(sound->GetBackMusicValue("Game"), 0.5f);
    EXPECT_EQ(sound->PlayMusic("Game", Clip(1), true), bg);
    EXPECT_FLOAT_EQ(bg->volume, 0.5f);

    sound->InitModelSoundPlayer("Home");
    // Even a stop creates the player, so callers need not check whether music was ever started.
    sound->StopBackMusic("Home");
    EXPECT_NE(Data("Home").BackMusicPlayer.get(), nullptr);
}

TEST_F(SoundFixture, VolumesAndPlayersBelongToOneModule) {
    sound->InitModelSoundPlayer("Home");
    AudioSource* gameBg = sound->PlayMusic("Game", Clip(2), true);
    AudioSource* homeBg = sound->PlayMusic("Home", Clip(2), true);
    ASSERT_NE(gameBg, homeBg);
    EXPECT_EQ(homeBg->gameObject()->name, "Home");

    // One volume of each kind is changed, on different modules, so a value shared between modules
    // or between the two kinds would show in the checks below.
    sound->SetBackMusicValue("Game", 0.5f);
    sound->SetEffectMusicValue("Home", 0.1f);
    EXPECT_FLOAT_EQ(gameBg->volume, 0.5f);
    EXPECT_FLOAT_EQ(homeBg->volume, 1);
    EXPECT_FLOAT_EQ(sound->GetBackMusicValue("Home"), 1);
    EXPECT_FLOAT_EQ(sound->GetEffectMusicValue("Game"), 1);
    EXPECT_FLOAT_EQ(sound->GetEffectMusicValue("Home"), 0.1f);

    sound->PauseBackMusic("Game");
    EXPECT_FALSE(gameBg->isPlaying());
    EXPECT_TRUE(homeBg->isPlaying());
}

TEST_F(SoundFixture, AModuleWithoutPlayersGetsAnErrorAndNoSound) {
    auto clip = Clip(1);
    const std::string error = "SoundModule No ModelSoundPlayer:Nobody";
    struct Op {
        const char* name;
        std::function<void()> run;
    };
    // Every command that names a module is tried with one that was never initialised. Those that
    // return a player give null and the volume getters give 0.
    std::vector<Op> ops = {
        {"PlayMusic bg", [&] { EXPECT_EQ(sound->PlayMusic("Nobody", clip, true), nullptr); }},
        {"PlayMusic fx", [&] { EXPECT_EQ(sound->PlayMusic("Nobody", clip, false), nullptr); }},
        {"PlayMusic value",
         [&] { EXPECT_EQ(sound->PlayMusic("Nobody", clip, 0.5f, true), nullptr); }},
        {"Stop", [&] { sound->StopBackMusic("Nobody"); }},
        {"Pause", [&] { sound->PauseBackMusic("Nobody"); }},
        {"UnPause", [&] { sound->UnPauseBackMusic("Nobody"); }},
        {"SetBack", [&] { sound->SetBackMusicValue("Nobody", 0.5f); }},
        {"GetBack", [&] { EXPECT_FLOAT_EQ(sound->GetBackMusicValue("Nobody"), 0); }},
        {"SetEffect", [&] { sound->SetEffectMusicValue("Nobody", 0.5f); }},
        {"GetEffect", [&] { EXPECT_FLOAT_EQ(sound->GetEffectMusicValue("Nobody"), 0); }},
    };
    for (auto& op : ops) {
        SCOPED_TRACE(op.name);
        // Cleared before each operation, so the error found below was logged by this one and not
        // by an earlier one.
        t.log().Clear();
        op.run();
        EXPECT_TRUE(t.log().Contains(engine::LogLevel::Error, error));
    }
    // Background commands create a missing player for a known module, but for an unknown one they
    // must not create the module's entry as a side effect.
    EXPECT_EQ(sound->DataComp->ModelMusicPLayers.count("Nobody"), 0u);
    EXPECT_EQ(engine::AudioSystem::Get().voiceCount(), 0);
}
