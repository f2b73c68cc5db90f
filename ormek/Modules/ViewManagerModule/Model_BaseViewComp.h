#pragma once
// The base of the views of a module class C. The view's scene object is a copy of a template
// of the owner's bundle "Prefab", or an object already in the scene, or either (Auto: the one
// in the scene when it exists). Its object and all descendants go on the rendering layer "UI".
//
// Load arguments:
//   [0] string   the template name, or the name or path of the object to find (required)
//   [1] UILevel  the layer (LowUI when absent)
//   [2] UIOption how to obtain the object (Create when absent)
#include <string>

#include "engine/core/Debug.h"
#include "engine/core/Prefab.h"
#include "ormek/ModelCompBase.h"
#include "ormek/Module_ResourceComp.h"
#include "ormek/Modules/ViewManagerModule/ViewCompBase.h"
#include "ormek/ui/GameObjectExtend.h"

namespace ormek {

template <class C> class Model_BaseViewComp : public ViewCompBase<ModelCompBase<C>> {
public:
    // Obtains the view and puts it on top of its layer; without an object it logs
    // "查找界面失败:" + the name and never reports load end. The concrete view then finds its
    // widgets and reports load end itself.
    void Load(ModelBase* module, const Args& agr) override {
        ModelCompBase<C>::Load(module, {});
        const std::string name = viewargs::Text(agr, 0);
        this->ShowLevel = viewargs::Level(agr, 1, UILevel::LowUI);
        const UIOption option =
            agr.size() < 3 ? UIOption::Create : viewargs::Option(agr, 2, UIOption::Create);
        if (auto* manager = ViewManagerModule::Instance()) {
            auto create = [&] {
                return manager->CreateView(this, module->LoadAsset<engine::Prefab>("Prefab", name));
            };
            if (option == UIOption::Create) {
                this->UIGameobject = create();
            } else {
                this->UIGameobject = manager->FindView(this, name);
                if (!this->UIGameobject && option != UIOption::Find) this->UIGameobject = create();
            }
        }
        engine::GameObject* go = this->UIGameobject.get();
        if (!go) {
            engine::Debug::LogError("查找界面失败:" + name);
            return;
        }
        GameObjectExtend::SetLayer(go, "UI");
        ViewManagerModule::Instance()->SetViewToTop(this);
    }
};

} // namespace ormek
