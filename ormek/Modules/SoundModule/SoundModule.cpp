/*
 * Routes each call by module name to that module's entry in the data component and acts on the
 * sources the entry hands out. Load builds the root object and the component; until then the calls
 * find no entry and return nullptr, 0 or nothing. Volumes live in two places, the stored value in
 * the entry and the one on each source, and the setters write both.
 */
#include "ormek/Modules/SoundModule/SoundModule.h"

#include "engine/core/Scene.h"

namespace ormek {

void SoundModule::Load(const Args& agr) {
    auto* root = engine::GameObject::Create("SoundPlayers");
    root->AddComponent<engine::AudioListener>();
    // Set before DataComp, because InitModelSoundPlayer takes DataComp as its only sign of
    // readiness and parents the new object to this root.
    soundPlayers_ = root;
    DataComp = AddComp<SoundDataComp>();
    engine::Scene::KeepAcrossLoads(root);
    ManagerContorBase<SoundModule>::Load(agr);
}

void SoundModule::InitModelSoundPlayer(const std::string& ModelName) {
    if (DataComp) DataComp->InitModelSoundPlayer(ModelName, soundPlayers_.get());
}

engine::AudioSource* SoundModule::PlayMusic(const std::string& ModelName,
                                            std::shared_ptr<engine::AudioClip> Music,
                                            bool IsBackMusic) {
    auto* data = DataComp ? DataComp->Find(ModelName) : nullptr;
    if (!data) return nullptr;
    if (IsBackMusic) {
        auto* player = data->GetBackMusicPlayer();
        if (!player) return nullptr;
        player->clip = std::move(Music);
        if (player->clip)
            player->Play(); // from the beginning, also when it was playing
        else
            player->Stop(); // no clip any more: nothing to go on with
        return player;
    }
    auto* player = data->GetEffectMusicPlayer();
    // One-shot playback leaves the source's own clip alone, unlike the background branch, which
    // replaces it.
    if (player) player->PlayOneShot(std::move(Music));
    return player;
}

engine::AudioSource* SoundModule::PlayMusic(const std::string& ModelName,
                                            std::shared_ptr<engine::AudioClip> Music,
                                            float MusicValue, bool IsBackMusic) {
    auto* data = DataComp ? DataComp->Find(ModelName) : nullptr;
    if (!data) return nullptr;
    // The volume goes on the player this call will use, before it plays.
    auto* player = IsBackMusic ? data->GetBackMusicPlayer() : data->GetEffectMusicPlayer();
    if (!player) return nullptr;
    player->volume = MusicValue;
    // This call picks the player a second time and must land on the one whose volume was just set,
    // so nothing may start playing in between.
    return PlayMusic(ModelName, std::move(Music), IsBackMusic);
}

void SoundModule::StopBackMusic(const std::string& ModelName) {
    auto* data = DataComp ? DataComp->Find(ModelName) : nullptr;
    // The getter makes the background source if there is none yet, so even a stop before any music
    // adds one; pause and unpause do the same.
    if (auto* player = data ? data->GetBackMusicPlayer() : nullptr) player->Stop();
}

void SoundModule::PauseBackMusic(const std::string& ModelName) {
    auto* data = DataComp ? DataComp->Find(ModelName) : nullptr;
    if (auto* player = data ? data->GetBackMusicPlayer() : nullptr) player->Pause();
}

void SoundModule::UnPauseBackMusic(const std::string& ModelName) {
    auto* data = DataComp ? DataComp->Find(ModelName) : nullptr;
    if (auto* player = data ? data->GetBackMusicPlayer() : nullptr) player->UnPause();
}

void SoundModule::SetBackMusicValue(const std::string& ModelName, float soundValue) {
    auto* data = DataComp ? DataComp->Find(ModelName) : nullptr;
    if (!data) return;
    // Stored first, so the value is kept even when no player can be had.
    data->MusicValue = soundValue;
    if (auto* player = data->GetBackMusicPlayer()) player->volume = soundValue;
}

float SoundModule::GetBackMusicValue(const std::string& ModelName) {
    auto* data = DataComp ? DataComp->Find(ModelName) : nullptr;
    // The stored value, not the source's: after setting 0.8 and playing at 0.5 this still gives
    // 0.8. An unknown module gives 0, the same as a muted one.
    return data ? data->MusicValue : 0.0f;
}

void SoundModule::SetEffectMusicValue(const std::string& ModelName, float soundValue) {
    auto* data = DataComp ? DataComp->Find(ModelName) : nullptr;
    if (!data) return;
    data->SoundValue = soundValue;
    // Busy sources change too, and a volume given to a single PlayMusic call is overwritten here.
    for (auto& ref : data->EffectMusicPlayer)
        if (auto* player = ref.get()) player->volume = soundValue;
}

float SoundModule::GetEffectMusicValue(const std::string& ModelName) {
    auto* data = DataComp ? DataComp->Find(ModelName) : nullptr;
    return data ? data->SoundValue : 0.0f;
}

} // namespace ormek
