#pragma once
// A small music player for a module: background music and effects under the owner's name,
// from clips given or named in the owner's bundle "Sound". Unlike Module_SoundComp it does
// not make the owner's players, so the owner needs a started Module_SoundComp too (or
// another call of SoundModule::InitModelSoundPlayer for its name).
#include <memory>
#include <string>

#include "engine/assets/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "ormek/ModelCompBase.h"

namespace ormek {

class Module_MusicPlayerComp : public ModelCompBase<> {
public:
    // Loads at once.
    void Load(ModelBase* module, const Args& agr) override;

    // Background music, looping; the player, or nullptr.
    engine::AudioSource* PlayBackMusic(const std::string& MusicName);
    engine::AudioSource* PlayBackMusic(std::shared_ptr<engine::AudioClip> Music);
    // An effect, once.
    engine::AudioSource* PlayEffetcMusic(const std::string& MusicName);
    engine::AudioSource* PlayEffetcMusic(std::shared_ptr<engine::AudioClip> Music);

private:
    std::shared_ptr<engine::AudioClip> LoadClip(const std::string& MusicName);
};

} // namespace ormek
