/*
 * Polls the sample module each frame and redraws the bars and texts from its two fighters. The car
 * line works the other way: the module's ground events push it in through SetCarGrounded. Widgets
 * are tested before use, so a prefab may leave some unlinked.
 */
#include "samples/actors/SampleHud.h"

#include <cstdio>
#include <string>

#include "engine/core/Prefab.h"
#include "engine/input/Input.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "ormek/Modules/ActorModule/AtcorBaseSkillReleaseComp.h"
#include "ormek/Modules/SkillModule/SkillBase.h"
#include "samples/actors/ActorSampleModule.h"
#include "samples/actors/SampleFighter.h"

namespace sample {

void SampleHud::SetCarGrounded(bool grounded) {
    if (carText) carText->SetText(grounded ? "Car: on the ground" : "Car: in the air");
}

void SampleHud::Update() {
    auto* sample = ActorSampleModule::InstanceOrNull();
    if (!sample) return;
    if (engine::Input::GetKeyDown(engine::KeyCode::F)) sample->Fire();

    if (SampleFighter* dummy = sample->dummy.get()) {
        auto* attributes = dynamic_cast<FighterAttributeComp*>(dummy->AttributeComp.get());
        // A missing or zero maximum becomes 1, which avoids dividing by zero. With 70 of 100
        // points the bar fills to 0.7.
        float max = attributes && attributes->maxHp > 0 ? attributes->maxHp : 1;
        if (hpFill) hpFill->SetFillAmount(dummy->Hp() / max);
        if (hpText) {
            char line[64];
            std::snprintf(line, sizeof line, "Dummy %.0f / %.0f", dummy->Hp(), max);
            hpText->SetText(line);
        }
    }
    if (SampleFighter* archer = sample->archer.get()) {
        auto& skills = archer->SkillReleaseComp->Skills;
        // Shows the first skill, the same one FighterReleaseComp::Release fires.
        if (!skills.empty() && skills[0] && skills[0]->Cd) {
            const auto& skill = *skills[0];
            bool cooling = skill.State == ormek::SkillState::InCd;
            // Progress falls as the cool-down runs: 0.75 gives a fill of 0.25. While firing the
            // bar stays full, as only InCd counts as cooling.
            if (cdFill) cdFill->SetFillAmount(cooling ? 1 - skill.Cd->Progress : 1);
            if (cdText) {
                char line[64];
                if (cooling)
                    std::snprintf(line, sizeof line, "Bolt %.1f s", skill.Cd->CurrCd);
                else if (skill.State == ormek::SkillState::InRelease)
                    std::snprintf(line, sizeof line, "Bolt: firing");
                else
                    std::snprintf(line, sizeof line, "Bolt ready: F");
                cdText->SetText(line);
            }
        }
    }
}

void SampleHud::Serialize(engine::PrefabArchive& ar) {
    engine::Behaviour::Serialize(ar);
    // These strings are the field keys in the prefab data, so renaming one breaks its link in
    // existing prefabs.
    ar.Field("hpFill", hpFill);
    ar.Field("hpText", hpText);
    ar.Field("cdFill", cdFill);
    ar.Field("cdText", cdText);
    ar.Field("carText", carText);
}

} // namespace sample
