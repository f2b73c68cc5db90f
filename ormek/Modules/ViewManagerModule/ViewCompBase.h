#pragma once
// What both view component bases share: the layer, the index, the view's scene object and its
// canvas, and showing, hiding and closing through the view manager. BASE is the component
// base (ModelCompBase<> or ModelCompBase<C>).
#include <any>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "ormek/Args.h"
#include "ormek/Modules/ViewManagerModule/UILevel.h"
#include "ormek/Modules/ViewManagerModule/UIOption.h"
#include "ormek/Modules/ViewManagerModule/ViewComp.h"
#include "ormek/Modules/ViewManagerModule/ViewManagerModule.h"

namespace ormek {

namespace viewargs {
// Position I of AGR as text (std::string or a C string); empty when absent or of another kind.
std::string Text(const Args& agr, size_t i);
// Position I as a layer (UILevel or an integer); FALLBACK when absent or of another kind.
UILevel Level(const Args& agr, size_t i, UILevel fallback);
// Position I as an option (UIOption or an integer); FALLBACK when absent or of another kind.
UIOption Option(const Args& agr, size_t i, UIOption fallback);
} // namespace viewargs

template <class Base> class ViewCompBase : public Base, public ViewComp {
public:
    UILevel ShowLevel = UILevel::LowUI;
    int32_t Index = 0;
    engine::Ref<engine::GameObject> UIGameobject;
    engine::Ref<engine::Canvas> Canvas;

    // A view that goes away without Close leaves no dangling entry in its layer.
    ~ViewCompBase() override {
        if (auto* manager = ViewManagerModule::InstanceOrNull()) manager->DeletView(this);
    }

    int32_t GetIndex() const override { return Index; }
    void SetIndex(int32_t _Index) override {
        Index = _Index;
        if (auto* canvas = Canvas.get()) canvas->sortingOrder = _Index;
    }
    UILevel GetLevel() const override { return ShowLevel; }
    void SetCanvas(engine::Canvas* _Canvas) override { Canvas = _Canvas; }

    // To the top of its layer, then visible.
    void Show() override {
        if (auto* manager = ViewManagerModule::Instance()) manager->SetViewToTop(this);
        if (auto* go = UIGameobject.get()) go->SetActive(true);
    }
    // Hidden; it keeps its place in the layer.
    void Hide() override {
        if (auto* go = UIGameobject.get()) go->SetActive(false);
    }
    // Leaves its layer and destroys its scene object.
    void Close() override {
        if (auto* manager = ViewManagerModule::InstanceOrNull()) manager->DeletView(this);
        if (auto* go = UIGameobject.get(); go && engine::Engine::CurrentOrNull())
            engine::Destroy(go);
        UIGameobject = nullptr;
        Base::Close();
    }
};

} // namespace ormek
