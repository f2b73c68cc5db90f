/*
 * Plays background music and effects through a module's music player component, by clip name and
 * by clip object. Background music keeps to one source per owner: a new clip replaces the old one
 * on it. An effect started while another sounds gets a different source. The calls depend on the
 * sound module having players for the owner; otherwise they return null.
 */
#include <gtest/gtest.h>

#include "tests/ormek/SoundTestSupport.h"

using namespace ormek;
using namespace ormektest;

TEST(Module_MusicPlayerComp, PlaysNamedAndGivenClipsOnTheOwnersPlayers) {
    SoundWorld w({"Jukebox"});
    auto* box = w.Start<Jukebox>();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->Player->State, ModelCompBaseState::Start);

    engine::AudioSource* bg = box->Player->PlayBackMusic("bg01");
    ASSERT_NE(bg, nullptr);
    EXPECT_TRUE(bg->loop);
    EXPECT_TRUE(bg->isPlaying());
    EXPECT_EQ(bg->gameObject()->name, "Jukebox");

    engine::AudioSource* fx = box->Player->PlayEffetcMusic("hit");
    ASSERT_NE(fx, nullptr);
    EXPECT_NE(fx, bg);
    EXPECT_TRUE(fx->isPlaying());

    auto other = engine::AudioClip::FromSamples("other", std::vector<float>(8000, 0.1f), 1, 8000);
    // The same source comes back with its clip exchanged, so a caller's earlier pointer now refers
    // to the new music.
    EXPECT_EQ(box->Player->PlayBackMusic(other), bg);
    EXPECT_EQ(bg->clip, other);
    engine::AudioSource* fx2 = box->Player->PlayEffetcMusic(other);
    EXPECT_NE(fx2, nullptr);
    EXPECT_NE(fx2, fx); // the first effect still sounds
    EXPECT_EQ(w.t.log().Count(engine::LogLevel::Warning), 0u);
}

TEST(Module_MusicPlayerComp, AnOwnerWithoutPlayersGetsTheSoundModulesError) {
    SoundWorld w({"Mute"});
    auto* mute = w.Start<Mute>();
    ASSERT_NE(mute, nullptr);
    EXPECT_EQ(mute->State, ModelBaseState::Start); // the player loads without a sound module
    EXPECT_EQ(mute->Player->PlayBackMusic("bg01"), nullptr);
    EXPECT_TRUE(
        w.t.log().Contains(engine::LogLevel::Error, "SoundModule No ModelSoundPlayer:Mute"));
    EXPECT_EQ(mute->Player->PlayEffetcMusic("hit"), nullptr);
}
