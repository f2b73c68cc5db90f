#include "ormek/Modules/LanguageModule/Language.h"

#include "engine/core/Prefab.h"
#include "ormek/Modules/LanguageModule/LanguageModule.h"

namespace ormek {

void Language::Awake() {
    text = GetComponent<engine::Text>();
    if (!text) return;
    auto* languages = LanguageModule::Instance();
    if (!languages) return;
    text->SetText(languages->GetStatement(key));
    // The handler holds a weak handle: a component destroyed while a change is being
    // announced is skipped, not called.
    engine::Ref<Language> self(this);
    subscription_ = languages->chanagelanguage.Add([self] {
        if (auto* live = self.get()) live->Refresh();
    });
    module_ = std::static_pointer_cast<LanguageModule>(languages->weak_from_this().lock());
}

void Language::Refresh() {
    auto* widget = text.get();
    if (!widget) return;
    auto* languages = LanguageModule::Instance();
    if (!languages) return;
    widget->SetText(languages->GetStatement(key));
}

void Language::OnDestroy() {
    // Unsubscribes even when the widget went first: nothing is left behind.
    if (!subscription_) return;
    if (auto languages = module_.lock()) languages->chanagelanguage.Remove(subscription_);
    subscription_ = 0;
}

void Language::Serialize(engine::PrefabArchive& archive) {
    engine::Behaviour::Serialize(archive);
    archive.Field("key", key);
}

} // namespace ormek
