#pragma once
// A framework module written in Lua: its lifecycle calls the functions of the Lua table named
// after the module (ModuleName.New, .Load, .LoadEnd, .Start, .Close). Its "Main" script is run
// from the module's bundle when the module is made. LuaModelControlBase<> is named when made;
// LuaModelControlBase<T> takes T's class name and is the base of script-backed modules written
// in C++ (LuaServiceModule).
//
// Loading ends only when the table's .LoadEnd returns true and every component has reported
// load end; the check runs again right after .Load, so a script that is ready at once starts.
#include <atomic>
#include <memory>
#include <string>

#include "ormek/IFixedUpdateMode.h"
#include "ormek/IUpdataMode.h"
#include "ormek/ManagerContorBase.h"
#include "ormek/TypeName.h"
#include "sdk/lua/LuaRef.h"

namespace engine {
class Sprite;
class Texture2D;
class AudioClip;
class TextAsset;
class AnimatorControllerAsset;
} // namespace engine

namespace ormek {

class LuaManagerModule;

template <class T = void> class LuaModelControlBase;

template <> class LuaModelControlBase<void> : public ManagerContorBase<> {
public:
    explicit LuaModelControlBase(std::string moduleName);
    ~LuaModelControlBase() override;

    // A script module of that name, made (step "New" included). Throws lua::LuaException when
    // its "Main" fails.
    static std::shared_ptr<LuaModelControlBase<>> Create(const std::string& moduleName);
    // Runs "Main" and .New once; needs the module to be owned by a shared_ptr.
    void Construct();

    using ManagerContorBase<>::Load;
    void Load(const Args& agr) override;
    bool LoadEnd() override;
    void Start(const Args& agr) override;
    void Close() override;

    using ModelBase::AddComp;
    // A framework component by class name (NAMESPACE.CPNAME, any case), added (and loaded and
    // started as the module's state asks); nullptr when no such component class exists.
    std::shared_ptr<ModelCompBase<>> AddComp(const std::string& nameSpace,
                                             const std::string& CPName, const Args& _Agr);
    void LoadResourceComp();
    std::shared_ptr<engine::Sprite> LoadSprite(const std::string& BundleOrPath,
                                               const std::string& AssetName);
    std::shared_ptr<engine::Texture2D> LoadTexture(const std::string& BundleOrPath,
                                                   const std::string& AssetName);
    std::shared_ptr<engine::AudioClip> LoadAudioClip(const std::string& BundleName,
                                                     const std::string& AssetName);
    std::shared_ptr<engine::TextAsset> LoadTextAsset(const std::string& BundleName,
                                                     const std::string& AssetName);

    // Lets go of every Lua reference (the host is closing its state).
    virtual void ReleaseLua();

protected:
    // The table function ModuleName + "." + NAME, or an empty reference.
    lua::LuaFunction TableFunction(const char* name) const;
    // After "Main" and .New: the variants look up their per-frame functions here.
    virtual void OnConstructed() {}

private:
    bool constructed_ = false;
};

template <class T> class LuaModelControlBase : public LuaModelControlBase<void> {
public:
    LuaModelControlBase() : LuaModelControlBase<void>(ShortTypeName<T>()) { instance_.store(this); }
    ~LuaModelControlBase() override {
        LuaModelControlBase* self = this;
        instance_.compare_exchange_strong(self, nullptr);
    }
    static T* InstanceOrNull() { return static_cast<T*>(instance_.load()); }

private:
    inline static std::atomic<LuaModelControlBase*> instance_{nullptr};
};

// A script module whose table's .Update runs every frame with the frame time.
class LuaUpdataModelControl : public LuaModelControlBase<>, public IUpdataMode {
public:
    using LuaModelControlBase<>::LuaModelControlBase;
    lua::LuaFunction LuaUpdate;
    void Update(float time) override;
    void ReleaseLua() override;

protected:
    void OnConstructed() override;
};

// A script module whose table's .FixedUpdate runs every physics step.
class LuaFixedUpdateModelControl : public LuaModelControlBase<>, public IFixedUpdateMode {
public:
    using LuaModelControlBase<>::LuaModelControlBase;
    lua::LuaFunction LuaFixedUpdate;
    void FixedUpdate() override;
    void ReleaseLua() override;

protected:
    void OnConstructed() override;
};

} // namespace ormek
