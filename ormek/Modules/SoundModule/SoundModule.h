#pragma once
// Audio players per module: each module gets one looping background player and a growing pool
// of effect players, with a background and an effect volume of its own. Every player lives
// under the scene object "SoundPlayers", which also carries the audio listener and is kept
// across scene loads. Modules normally reach it through their Module_SoundComp.
//
//   auto* sound = SoundModule::Instance();
//   sound->InitModelSoundPlayer("TuoluoModule");
//   sound->PlayMusic("TuoluoModule", clip, 0.5f, true);  // background music at half volume
//   sound->SetEffectMusicValue("TuoluoModule", 0.2f);    // every effect player, now and later
//
// Every operation but InitModelSoundPlayer needs the module's players: for a module without
// them it logs an error and plays nothing. Main thread only.
#include <memory>
#include <string>

#include "engine/assets/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "ormek/ManagerContorBase.h"
#include "ormek/Modules/SoundModule/SoundDataComp.h"

namespace ormek {

class SoundModule : public ManagerContorBase<SoundModule> {
public:
    std::shared_ptr<SoundDataComp> DataComp;

    // The root object of every player (nullptr before Load).
    engine::GameObject* SoundPlayers() const { return soundPlayers_.get(); }

    using ManagerContorBase<SoundModule>::Load;
    // Makes "SoundPlayers" with its listener, keeps it across loads, adds the data component.
    void Load(const Args& agr) override;

    // Makes the players of MODELNAME unless they exist.
    void InitModelSoundPlayer(const std::string& ModelName);
    // Background: the clip replaces what the background player plays and starts from the
    // beginning (looping). Effect: the clip plays once on a silent effect player. Returns the
    // player, or nullptr when MODELNAME has no players.
    engine::AudioSource* PlayMusic(const std::string& ModelName,
                                   std::shared_ptr<engine::AudioClip> Music, bool IsBackMusic);
    // The same, first setting the chosen player's volume to MUSICVALUE (the module's stored
    // volume stays; an effect player keeps MUSICVALUE until the next volume change).
    engine::AudioSource* PlayMusic(const std::string& ModelName,
                                   std::shared_ptr<engine::AudioClip> Music, float MusicValue,
                                   bool IsBackMusic);
    void StopBackMusic(const std::string& ModelName);
    void PauseBackMusic(const std::string& ModelName);
    void UnPauseBackMusic(const std::string& ModelName);
    // Stores the background volume and applies it to the background player.
    void SetBackMusicValue(const std::string& ModelName, float soundValue);
    float GetBackMusicValue(const std::string& ModelName);
    // Stores the effect volume and applies it to every effect player made so far; players made
    // later start at it.
    void SetEffectMusicValue(const std::string& ModelName, float soundValue);
    float GetEffectMusicValue(const std::string& ModelName);

private:
    engine::Ref<engine::GameObject> soundPlayers_;
};

} // namespace ormek
