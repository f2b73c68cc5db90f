/*
 * Ties a module to its players in the sound module, using the owner's ModuleName as the key for
 * each call. Load stores the owner, Start creates the players under that name, and the play, pause
 * and volume calls then address them. The ModelBase methods at the end forward to the module's
 * SoundComp, and log an error when it is not set. Clips come through the owner's LoadAsset, so the
 * owner needs a ResourceComp as well.
 */
#include "ormek/Module_SoundComp.h"

#include "engine/core/Debug.h"
#include "ormek/ModelBase.h"
#include "ormek/Module_ResourceComp.h"
#include "ormek/Modules/SoundModule/SoundModule.h"

namespace ormek {

void Module_SoundComp::Load(ModelBase* module, const Args&) {
    // Checked before anything is stored: on failure MyModule is not set by this call and the
    // owner's LoadEnd is not called.
    if (!SoundModule::Instance()) {
        engine::Debug::LogError("SoundModule User but No Load");
        return;
    }
    MyModule = module;
    State = ModelCompBaseState::LoadEnd;
    if (MyModule) MyModule->LoadEnd();
}

void Module_SoundComp::Start(const Args& agr) {
    // The players are made before the base Start, so code run from there can already play.
    if (auto* sound = SoundModule::Instance()) sound->InitModelSoundPlayer(OwnerName());
    ModelCompBase<>::Start(agr);
}

std::string Module_SoundComp::OwnerName() const {
    return MyModule ? MyModule->ModuleName : std::string();
}

engine::AudioSource* Module_SoundComp::PlayMusic(const std::string& Music, bool IsBackMusic) {
    // Without an owner there is no bundle to load from. A clip that fails to load is still passed
    // on as null.
    if (!MyModule) return nullptr;
    auto clip = MyModule->LoadAsset<engine::AudioClip>("Sound", Music);
    auto* sound = SoundModule::Instance();
    return sound ? sound->PlayMusic(OwnerName(), std::move(clip), IsBackMusic) : nullptr;
}

// The volume goes along with this one request: PlayMusic("bg01", 0.5f, true) hands 0.5 to the
// sound module together with the clip.
engine::AudioSource* Module_SoundComp::PlayMusic(const std::string& Music, float MusicValue,
                                                 bool IsBackMusic) {
    if (!MyModule) return nullptr;
    auto clip = MyModule->LoadAsset<engine::AudioClip>("Sound", Music);
    auto* sound = SoundModule::Instance();
    return sound ? sound->PlayMusic(OwnerName(), std::move(clip), MusicValue, IsBackMusic)
                 : nullptr;
}

// Without a running sound module this does nothing and, unlike Load, logs no error of its own;
// pausing, resuming and the volume setters do the same.
void Module_SoundComp::StopBackMusic() {
    if (auto* sound = SoundModule::Instance()) sound->StopBackMusic(OwnerName());
}

void Module_SoundComp::PauseBackMusic() {
    if (auto* sound = SoundModule::Instance()) sound->PauseBackMusic(OwnerName());
}

void Module_SoundComp::UnPauseBackMusic() {
    if (auto* sound = SoundModule::Instance()) sound->UnPauseBackMusic(OwnerName());
}

// The name is ignored: SetBackMusicValue("Other", 0.5f) still sets the owner's background volume
// to 0.5.
void Module_SoundComp::SetBackMusicValue(const std::string&, float soundValue) {
    if (auto* sound = SoundModule::Instance()) sound->SetBackMusicValue(OwnerName(), soundValue);
}

void Module_SoundComp::SetEffectMusicValue(const std::string&, float soundValue) {
    if (auto* sound = SoundModule::Instance()) sound->SetEffectMusicValue(OwnerName(), soundValue);
}

// The module's sound forwarders live here, beside the component they forward to.

engine::AudioSource* ModelBase::PlayMusic(const std::string& Music, bool IsBackMusic) {
    // The owner has to assign SoundComp before it plays; until then the call logs the missing
    // component and gives nullptr.
    if (!SoundComp) {
        LogMissingComp(ModuleName, "SoundComp");
        return nullptr;
    }
    return SoundComp->PlayMusic(Music, IsBackMusic);
}

engine::AudioSource* ModelBase::PlayMusic(const std::string& Music, float MusicValue,
                                          bool IsBackMusic) {
    if (!SoundComp) {
        LogMissingComp(ModuleName, "SoundComp");
        return nullptr;
    }
    return SoundComp->PlayMusic(Music, MusicValue, IsBackMusic);
}

void ModelBase::StopBackMusic() {
    // LogMissingComp's call is returned so that the guard logs and leaves in one statement.
    if (!SoundComp) return LogMissingComp(ModuleName, "SoundComp");
    SoundComp->StopBackMusic();
}

void ModelBase::PauseBackMusic() {
    if (!SoundComp) return LogMissingComp(ModuleName, "SoundComp");
    SoundComp->PauseBackMusic();
}

void ModelBase::UnPauseBackMusic() {
    if (!SoundComp) return LogMissingComp(ModuleName, "SoundComp");
    SoundComp->UnPauseBackMusic();
}

} // namespace ormek
