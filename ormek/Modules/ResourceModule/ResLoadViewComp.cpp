/*
 * Binds the boot scene's loading view to the resource module and keeps its two widgets up to date.
 * Load looks up the bar and the text once; after that UpdateProgress moves the bar, while PutTip
 * rewrites the text on loading and on each Show.
 */
#include "ormek/Modules/ResourceModule/ResLoadViewComp.h"

#include "engine/core/Debug.h"

namespace ormek {

const char* ResLoadViewComp::Tip(LanguageType language) {
    switch (language) {
    case LanguageType::ZH:
        return "侧后方发起进攻,攻击爆发率更高!";
    case LanguageType::HI:
        return "हमले को पीछे की ओर से लॉन्च किया गया है, और हमले के फटने की दर अधिक है!";
    case LanguageType::ID:
        return "Serangan diluncurkan dari sisi belakang, dan tingkat ledakan serangan lebih "
               "tinggi!";
    case LanguageType::VI:
        return "Đòn tấn công được tung ra từ phía sau và tỷ lệ bùng nổ cuộc tấn công cao hơn!";
    case LanguageType::RU:
        return "Атака начинается с тыльной стороны, и скорость атаки выше!";
    default:
        return "The attack is launched from the rear side, and the attack burst rate is higher!";
    }
}

void ResLoadViewComp::Load(ModelBase* module, const Args&) {
    Model_BaseViewComp<ResourceModule>::Load(
        module, {std::string("LoadingView"), UILevel::HightUI, UIOption::Find});
    engine::GameObject* go = UIGameobject.get();
    // Without the view's object there is nothing to look up, and the LoadEnd call below is not
    // reached.
    if (!go) return;
    engine::Transform* bar = go->transform()->Find("Progress");
    engine::Transform* text = go->transform()->Find("bg/Image/Text");
    slider = bar ? bar->GetComponent<engine::Slider>() : nullptr;
    des = text ? text->GetComponent<engine::Text>() : nullptr;
    // A missing widget is only logged and load end still follows, since PutTip and UpdateProgress
    // test their reference before use.
    if (!slider || !des) engine::Debug::LogError("LoadingView lacks Progress or bg/Image/Text");
    PutTip(); // in place before anyone shows the view
    ModelCompBase<>::LoadEnd();
}

void ResLoadViewComp::PutTip() {
    // The language is asked for anew each time, so a change made between Load and Show reaches the
    // tip.
    languageType = language_ ? language_() : LanguageType::EN;
    if (auto* text = des.get()) text->SetText(Tip(languageType));
}

void ResLoadViewComp::Show() {
    PutTip();
    Model_BaseViewComp<ResourceModule>::Show();
}

void ResLoadViewComp::Hide() {
    engine::Debug::Log("ResLoadViewComp HIde");
    Model_BaseViewComp<ResourceModule>::Hide();
}

void ResLoadViewComp::UpdateProgress(float progress, const std::string&) {
    if (auto* bar = slider.get()) bar->SetValue(progress);
}

} // namespace ormek
