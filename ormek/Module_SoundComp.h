#pragma once
// A module's access to the sound module under its own name: its own background player and
// effect players, made when this component starts, with clips from the module's bundle
// "Sound".
//
//   SoundComp = AddComp<Module_SoundComp>();        // in the module's Load
//   PlayMusic("bg01", 0.5f, true);                  // background music at half volume
//   PlayMusic("button", false);                     // an effect
//
// Needs a running sound module: without one it logs "SoundModule User but No Load" and stays
// unloaded, so its module never starts.
#include <string>

#include "engine/audio/AudioSource.h"
#include "ormek/ModelCompBase.h"

namespace ormek {

class Module_SoundComp : public ModelCompBase<> {
public:
    void Load(ModelBase* module, const Args& agr) override;
    // Makes the owner's players, then starts.
    void Start(const Args& agr) override;

    // Loads the clip MUSIC from the owner's bundle "Sound" and plays it as background music
    // (looping, restarted) or as an effect. The player, or nullptr.
    engine::AudioSource* PlayMusic(const std::string& Music, bool IsBackMusic);
    // The same at the volume MUSICVALUE (the owner's stored volume does not change).
    engine::AudioSource* PlayMusic(const std::string& Music, float MusicValue, bool IsBackMusic);
    void StopBackMusic();
    void PauseBackMusic();
    void UnPauseBackMusic();
    // Volumes of the owner's players. MODELNAME is not used: a component speaks for its owner
    // only.
    void SetBackMusicValue(const std::string& ModelName, float soundValue);
    void SetEffectMusicValue(const std::string& ModelName, float soundValue);

private:
    std::string OwnerName() const;
};

} // namespace ormek
