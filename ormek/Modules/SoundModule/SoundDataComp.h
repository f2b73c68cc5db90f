#pragma once
// The sound module's books: for every module name, that module's players and volumes. A
// module's players sit on one scene object named after it, under SoundPlayers: a looping
// background player made on first use, and effect players that are reused once silent and
// added when every one is busy (the pool only grows).
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "ormek/ModelCompBase.h"

namespace ormek {

class SoundModule;

class SoundDataComp : public ModelCompBase<SoundModule> {
public:
    // One module's players and volumes.
    class ModelSoundPlayerData {
    public:
        std::string ModelName;
        float MusicValue = 1; // background volume
        float SoundValue = 1; // effect volume
        engine::Ref<engine::GameObject> ModelPlayer;
        engine::Ref<engine::AudioSource> BackMusicPlayer;
        std::vector<engine::Ref<engine::AudioSource>> EffectMusicPlayer; // in creation order

        // The looping background player, made on first use (volume 1 until a volume is set).
        // nullptr only when the module's player object has been destroyed.
        engine::AudioSource* GetBackMusicPlayer();
        // The first effect player that is silent, or a new one at SoundValue.
        engine::AudioSource* GetEffectMusicPlayer();

    private:
        engine::AudioSource* NewSource();
    };

    // Module name -> its players; made empty when the component loads.
    std::map<std::string, ModelSoundPlayerData> ModelMusicPLayers;

    // Reports load end at once.
    void Load(ModelBase* module, const Args& agr) override;

    // Makes the player data of MODELNAME under PARENT unless it exists.
    void InitModelSoundPlayer(const std::string& ModelName, engine::GameObject* parent);
    // The player data of MODELNAME, or nullptr with an error naming the module.
    ModelSoundPlayerData* Find(const std::string& ModelName);
};

} // namespace ormek
