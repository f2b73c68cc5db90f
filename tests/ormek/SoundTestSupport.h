#pragma once
// Modules that play sound the way game modules do, over a resource folder whose bundle
// "Sound" (for each module below) holds the clips "bg01" (2 s) and "hit" (0.3 s).
#include <memory>
#include <vector>

#include "engine/assets/AudioClip.h"
#include "engine/testing/TestEngine.h"
#include "ormek/Manager_ManagerModel.h"
#include "ormek/Module_MusicPlayerComp.h"
#include "ormek/Module_ResourceComp.h"
#include "ormek/Module_SoundComp.h"
#include "ormek/Modules/ResourceModule/ResourceModule.h"
#include "ormek/Modules/SoundModule/SoundModule.h"
#include "tests/ormek/BundleFolder.h"

namespace ormektest {

// Resources, sound (unless WITHSOUND is false) and a music player, like the game module.
template <class Self, bool WithSound> class SoundUser : public ormek::ManagerContorBase<Self> {
public:
    using Base = ormek::ManagerContorBase<Self>;
    std::shared_ptr<ormek::Module_MusicPlayerComp> Player;

    using Base::Load;
    void Load(const ormek::Args& agr) override {
        this->ResourceComp = this->template AddComp<ormek::Module_ResourceComp>();
        if (WithSound) this->SoundComp = this->template AddComp<ormek::Module_SoundComp>();
        Player = this->template AddComp<ormek::Module_MusicPlayerComp>();
        Base::Load(agr);
    }
};
class Jukebox : public SoundUser<Jukebox, true> {};
class Radio : public SoundUser<Radio, true> {};
// Without a sound component, so without players of its own.
class Mute : public SoundUser<Mute, false> {};

inline std::string WavBytes(double seconds) {
    std::vector<float> samples(size_t(seconds * 8000), 0.25f);
    auto clip = engine::AudioClip::FromSamples("clip", samples, 1, 8000);
    return std::string(clip->bytes().begin(), clip->bytes().end());
}

// The resource and sound modules, then the modules the test names, started as start-up does.
struct SoundWorld {
    BundleFolder res;
    engine::TestEngine t{0.1};
    ormek::SoundModule* sound = nullptr;

    explicit SoundWorld(const std::vector<std::string>& soundModels) {
        for (const auto& model : soundModels)
            res.Add(model, "Sound",
                    {{"bg01", "AudioClip", WavBytes(2)}, {"hit", "AudioClip", WavBytes(0.3)}});
        res.Write();
        auto* root = ormek::Manager_ManagerModel::Instance();
        root->StartModule<ormek::ResourceModule>(
            [this](ormek::ResourceModule*) {
                sound = ormek::Manager_ManagerModel::Instance()->StartModule<ormek::SoundModule>();
            },
            {std::shared_ptr<ormek::ILoadViewComp>()});
        t.RunUntil([&] { return sound && sound->State == ormek::ModelBaseState::Start; }, 2);
    }
    // Starts M and runs until it has started (or 1 s passed).
    template <class M> M* Start() {
        M* module = ormek::Manager_ManagerModel::Instance()->StartModule<M>();
        t.RunUntil([&] { return module && module->State == ormek::ModelBaseState::Start; }, 1);
        return module;
    }
};

} // namespace ormektest
