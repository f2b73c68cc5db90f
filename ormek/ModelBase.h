#pragma once
// A module: a named service object built out of components. It loads its components, reaches
// LoadEnd once every component has reported load end, is started by the root manager at the
// end of that frame, and is closed on request.
//
//   Close (new) -> Loading (Load) -> LoadEnd (last component done) -> Start -> Close (Close)
//
// A concrete module overrides Load to add its components and then calls the base Load:
//
//   void TimerModule::Load(const Args& agr) {
//       DataComp = AddComp<TimerModuleDataComp>();
//       ManagerContorBase::Load(agr);
//   }
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace engine {
class AudioSource;
}

#include "engine/core/Routine.h"
#include "ormek/Args.h"
#include "ormek/IModule.h"
#include "ormek/ModelCompBase.h"
#include "ormek/data/EnumNames.h"

namespace engine {
class Asset;
class AssetBundle;
class GameObject;
class Transform;
} // namespace engine

namespace ormek {

class Module_TimerComp;
class Module_SoundComp;
class Module_CoroutineComp;
class Module_ResourceComp;
class CoroutineTask;

enum class ModelBaseState : int32_t { Close = -1, Loading = 1, LoadEnd = 2, Start = 3 };
ORMEK_ENUM_NAMES(ModelBaseState, Close, Loading, LoadEnd, Start)

// Logs MODULENAME + " No Load " + COMPNAME: a forwarder found no such standard component.
void LogMissingComp(const std::string& moduleName, const char* compName);

class ModelBase : public IModule, public std::enable_shared_from_this<ModelBase> {
public:
    using CompPtr = std::shared_ptr<ModelCompBase<>>;

    ModelBase();
    ~ModelBase() override;
    ModelBase(const ModelBase&) = delete;
    ModelBase& operator=(const ModelBase&) = delete;

    std::string ModuleName; // the registry key, set when the root manager starts the module
    ModelBaseState State = ModelBaseState::Close;
    std::vector<CompPtr> MyComps; // in the order they were added

    // Standard components, set by the concrete module when it adds them.
    std::shared_ptr<Module_TimerComp> TimerComp;
    std::shared_ptr<Module_SoundComp> SoundComp;
    std::shared_ptr<Module_CoroutineComp> CoroutineComp;
    std::shared_ptr<Module_ResourceComp> ResourceComp;

    void Load(const Args& agrs) override;
    bool LoadEnd() override;
    void Start(const Args& agr) override;
    void Close() override;

    // Adds a new CP (default-constructed); see AddComp below.
    template <class CP> std::shared_ptr<CP> AddComp(const Args& agr = {}) {
        static_assert(std::is_base_of_v<ModelCompBase<>, CP>, "CP must be a component");
        auto comp = std::make_shared<CP>();
        AddComp(CompPtr(comp), agr);
        return comp;
    }
    // Lists COMP. On a module that has begun loading the component loads at once with AGR; on
    // a started module it also starts at once, with [this module, AGR].
    virtual CompPtr AddComp(CompPtr Comp, const Args& agr = {});
    // Takes COMP out of the list, then closes it.
    virtual void RemoveComp(const CompPtr& Comp);
    const std::vector<CompPtr>& GetMyComps() const { return MyComps; }
    void ShowInspector() override {}

    // Forwarders to the standard components. Each logs ModuleName + " No Load <Comp>" and
    // returns an empty result when the module has no such component.
    std::shared_ptr<CoroutineTask> StartCoroutine(engine::Routine routine);
    // Sound through SoundComp (see Module_SoundComp): the player that plays, or nullptr.
    engine::AudioSource* PlayMusic(const std::string& Music, bool IsBackMusic);
    engine::AudioSource* PlayMusic(const std::string& Music, float MusicValue, bool IsBackMusic);
    void StopBackMusic();
    void PauseBackMusic();
    void UnPauseBackMusic();
    // Timers in seconds (see Module_TimerComp); the id, or 0 on failure.
    uint32_t VP(float start, std::function<void()> handler);
    uint32_t VP(float start, int32_t interval, std::function<void()> handler);
    // Defined in Module_TimerComp.h.
    template <class T>
    uint32_t VP(float start, int32_t interval, std::type_identity_t<std::function<void(T)>> handler,
                T value);

    // Resources through ResourceComp (see Module_ResourceComp); without it the error
    // "模块未加载 ResourceComp" and an empty result. The templates are defined in
    // Module_ResourceComp.h.
    std::shared_ptr<engine::Asset> LoadAsset(const std::string& BundleOrPath,
                                             const std::string& AssetName);
    template <class T>
    std::shared_ptr<T> LoadAsset(const std::string& BundleOrPath, const std::string& AssetName);
    template <class T>
    std::vector<std::shared_ptr<T>> LoadAllAsset(const std::string& BundleOrPath,
                                                 const std::string& AssetName = {});
    std::shared_ptr<engine::AssetBundle> LoadBundle(const std::string& BundleOrPath);
    // A copy of the object template OBJECTPATH of BUNDLEORPATH; under PARNT (local position
    // zero, scale one, no rotation) when given, else at the scene root. nullptr on failure.
    engine::GameObject* CreateObj(const std::string& BundleOrPath, const std::string& ObjectPath,
                                  engine::Transform* Parnt = nullptr);
};

} // namespace ormek
