/*
 * Makes and looks up each module's audio sources. InitModelSoundPlayer has to run for a name
 * before Find can return its entry. The entry's two getters then hand out sources, and NewSource
 * adds a missing one to the entry's scene object, or gives nullptr once that object is gone.
 */
#include "ormek/Modules/SoundModule/SoundDataComp.h"

#include "engine/core/Debug.h"
#include "ormek/Modules/SoundModule/SoundModule.h"

namespace ormek {

void SoundDataComp::Load(ModelBase* module, const Args& agr) {
    ModelCompBase<SoundModule>::Load(module, agr);
    ModelMusicPLayers.clear();
    ModelCompBase<>::LoadEnd();
}

void SoundDataComp::InitModelSoundPlayer(const std::string& ModelName, engine::GameObject* parent) {
    // A repeated call changes nothing: the existing players and volumes stay, and PARENT is
    // ignored.
    if (ModelMusicPLayers.count(ModelName)) return;
    ModelSoundPlayerData data;
    data.ModelName = ModelName;
    // Created under its parent, so at local position 0, scale 1 and no rotation.
    data.ModelPlayer =
        engine::GameObject::Create(ModelName, parent ? parent->transform() : nullptr);
    ModelMusicPLayers.emplace(ModelName, std::move(data));
}

SoundDataComp::ModelSoundPlayerData* SoundDataComp::Find(const std::string& ModelName) {
    auto it = ModelMusicPLayers.find(ModelName);
    // Map nodes do not move, so the pointer stays valid while other names are added; the clear in
    // Load ends it.
    if (it != ModelMusicPLayers.end()) return &it->second;
    engine::Debug::LogError("SoundModule No ModelSoundPlayer:" + ModelName);
    return nullptr;
}

engine::AudioSource* SoundDataComp::ModelSoundPlayerData::NewSource() {
    engine::GameObject* owner = ModelPlayer.get();
    if (!owner) {
        engine::Debug::LogError("SoundModule ModelPlayer destroyed:" + ModelName);
        return nullptr;
    }
    auto* source = owner->AddComponent<engine::AudioSource>();
    source->playOnAwake = false;
    return source;
}

engine::AudioSource* SoundDataComp::ModelSoundPlayerData::GetBackMusicPlayer() {
    if (auto* player = BackMusicPlayer.get()) return player;
    auto* player = NewSource();
    if (!player) return nullptr;
    player->loop = true;
    BackMusicPlayer = player;
    return player;
}

engine::AudioSource* SoundDataComp::ModelSoundPlayerData::GetEffectMusicPlayer() {
    // With sources 1 and 2 playing and 3 silent, 3 is returned with the volume it last had;
    // SoundValue goes only on a new one.
    for (auto& ref : EffectMusicPlayer)
        if (auto* player = ref.get(); player && !player->isPlaying()) return player;
    auto* player = NewSource();
    if (!player) return nullptr;
    player->volume = SoundValue;
    EffectMusicPlayer.emplace_back(player);
    return player;
}

} // namespace ormek
