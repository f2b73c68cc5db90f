#pragma once
// Keeps the text widget on its object showing the statement of `key` in the selected
// language: set when the component is created, rewritten on every language switch while it
// lives. Placed on UI text objects in prefabs as {"type": "Language", "key": "..."}.
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/ui/Text.h"

namespace engine {
class PrefabArchive;
}

namespace ormek {

class LanguageModule;

class Language : public engine::Behaviour {
public:
    std::string key;                // the text key (an editor value)
    engine::Ref<engine::Text> text; // the text widget on the same object

    // Finds the text widget; when there is one, shows the statement and subscribes Refresh to
    // the language module's change.
    void Awake() override;
    // Shows the statement of `key` again, when the widget exists.
    void Refresh();
    // Unsubscribes.
    void OnDestroy() override;

    void Serialize(engine::PrefabArchive& archive) override;

private:
    std::weak_ptr<LanguageModule> module_; // where the subscription is
    int subscription_ = 0;
};

} // namespace ormek
