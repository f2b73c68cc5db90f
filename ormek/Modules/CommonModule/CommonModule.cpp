/*
 * Puts the message box, the tips and the busy view behind one module. Each call is passed to a
 * view component that Load added, so Load has to run first. Box and busy view are single objects
 * shown and hidden again, while every tip is a new object under the tips view.
 */
#include "ormek/Modules/CommonModule/CommonModule.h"

#include "engine/core/Debug.h"
#include "engine/core/Engine.h"
#include "engine/core/Prefab.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "ormek/Module_ResourceComp.h"
#include "ormek/ui/GameObjectExtend.h"

namespace ormek {

// The headers declare this instantiation extern, so it has to be defined once, here.
template class ModelCompBase<CommonModule>;

void CommonModule::Load(const Args& agr) {
    // Added before the views, which take their templates from this module's bundle.
    ResourceComp = AddComp<Module_ResourceComp>();
    MessageBoxComp = AddComp<MessageBoxViewComp>();
    TipsViewComp = AddComp<::ormek::TipsViewComp>();
    LoadingViewComp = AddComp<::ormek::LoadingViewComp>();
    ManagerContorBase<CommonModule>::Load(agr);
}

void CommonModule::ShowBox(const std::string& msg, std::function<void()> confirmFun,
                           std::function<void()> cancelFun) {
    MessageBoxComp->ShowBox(msg, std::move(confirmFun), std::move(cancelFun));
}

void CommonModule::ShowTips(const std::string& message, float time) {
    engine::GameObject* layer = TipsViewComp->UIGameobject.get();
    auto tipTemplate = LoadAsset<engine::Prefab>("Prefab", "Tips");
    if (!layer || !tipTemplate) return; // the view's or the resource module's error says why
    engine::GameObject* tip =
        GameObjectExtend::CreateToParnt(tipTemplate.get(), layer->transform());
    if (!tip) return;
    if (auto* rect = dynamic_cast<engine::RectTransform*>(tip->transform())) {
        rect->SetSizeDelta({0, 0});
        rect->SetAnchoredPosition({0, 0});
    }
    engine::Transform* msg = tip->transform()->Find("msg");
    if (auto* text = msg ? msg->GetComponent<engine::Text>() : nullptr)
        text->SetText(message);
    else
        engine::Debug::LogError("Tips has no text at msg");
    // Reached without a text too, so such a tip also goes away after its time.
    engine::Destroy(tip, time);
}

void CommonModule::ShowLoadingView() {
    LoadingViewComp->Show();
}

void CommonModule::HideLoadingView() {
    LoadingViewComp->Hide();
}

} // namespace ormek
