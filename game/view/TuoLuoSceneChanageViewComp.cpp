#include "game/view/TuoLuoSceneChanageViewComp.h"

#include "engine/core/Debug.h"
#include "game/TuoluoModule.h"
#include "game/main.h"
#include "ormek/Modules/ResourceModule/ResLoadViewComp.h"
#include "ormek/Modules/ResourceModule/ResourceModule.h"

// The same built-in tip as the application's first loading view.
const char* TuoLuoSceneChanageViewComp::Tip(ormek::LanguageType language) {
    return ormek::ResLoadViewComp::Tip(language);
}

// The view is the boot scene's "LoadingView" on the high layer, the one that showed the
// resources being unpacked: the first scene change hides it for good.
void TuoLuoSceneChanageViewComp::Load(ormek::ModelBase* module, const ormek::Args&) {
    Model_BaseViewComp<TuoluoModule>::Load(
        module, {std::string("LoadingView"), ormek::UILevel::HightUI, ormek::UIOption::Find});
    engine::GameObject* go = UIGameobject.get();
    if (!go) return;
    engine::Transform* bar = go->transform()->Find("Progress");
    slider = bar ? bar->GetComponent<engine::Slider>() : nullptr;
    engine::Transform* text = go->transform()->Find("bg/Image/Text");
    des = text ? text->GetComponent<engine::Text>() : nullptr;
    if (!slider || !des) engine::Debug::LogError("LoadingView has no Progress or bg/Image/Text");
    Hide();
    ormek::ModelCompBase<>::LoadEnd();
}

void TuoLuoSceneChanageViewComp::Show() {
    languageType = main::GetLanguage();
    if (auto* text = des.get()) text->SetText(Tip(languageType));
    Model_BaseViewComp<TuoluoModule>::Show();
}

void TuoLuoSceneChanageViewComp::StartLoadChanage() {
    changing_ = true;
    Show();
}

void TuoLuoSceneChanageViewComp::UpdataProgress(float Progress) {
    if (auto* bar = slider.get()) bar->SetValue(Progress);
}

void TuoLuoSceneChanageViewComp::EndLoadChanage() {
    changing_ = false;
    Hide();
    // The resource module shows its own loading view while it unpacks and leaves it up; the
    // first scene change is over once it ends, so it goes too.
    if (auto* resources = ormek::ResourceModule::InstanceOrNull(); resources && !resLoadHidden_) {
        resLoadHidden_ = true;
        if (resources->LoadViewComp) resources->LoadViewComp->Hide();
    }
}
