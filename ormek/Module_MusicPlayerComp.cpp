/*
 * Plays clips through the sound module under the owner's ModuleName. The overloads taking a name
 * fetch the clip with LoadClip and then join the overloads taking a clip, where the last argument
 * chooses background music or effect. Load must have stored the owner first, or the play calls
 * return nullptr.
 */
#include "ormek/Module_MusicPlayerComp.h"

#include "ormek/ModelBase.h"
#include "ormek/Module_ResourceComp.h"
#include "ormek/Modules/SoundModule/SoundModule.h"

namespace ormek {

void Module_MusicPlayerComp::Load(ModelBase* module, const Args&) {
    MyModule = module;
    // Set before the owner is told, so whatever its LoadEnd runs already sees this component as
    // loaded.
    State = ModelCompBaseState::LoadEnd;
    if (MyModule) MyModule->LoadEnd();
}

std::shared_ptr<engine::AudioClip> Module_MusicPlayerComp::LoadClip(const std::string& MusicName) {
    return MyModule ? MyModule->LoadAsset<engine::AudioClip>("Sound", MusicName) : nullptr;
}

engine::AudioSource* Module_MusicPlayerComp::PlayBackMusic(const std::string& MusicName) {
    return PlayBackMusic(LoadClip(MusicName));
}

// A null clip, as from a failed load, is not stopped here but handed on to the sound module.
engine::AudioSource*
Module_MusicPlayerComp::PlayBackMusic(std::shared_ptr<engine::AudioClip> Music) {
    auto* sound = SoundModule::Instance();
    if (!sound || !MyModule) return nullptr;
    return sound->PlayMusic(MyModule->ModuleName, std::move(Music), true);
}

engine::AudioSource* Module_MusicPlayerComp::PlayEffetcMusic(const std::string& MusicName) {
    return PlayEffetcMusic(LoadClip(MusicName));
}

engine::AudioSource*
Module_MusicPlayerComp::PlayEffetcMusic(std::shared_ptr<engine::AudioClip> Music) {
    auto* sound = SoundModule::Instance();
    if (!sound || !MyModule) return nullptr;
    return sound->PlayMusic(MyModule->ModuleName, std::move(Music), false);
}

} // namespace ormek
