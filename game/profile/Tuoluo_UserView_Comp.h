#pragma once
// The profile view: head picture, name, flag, coins, kills and level; renaming, one of nine
// head pictures, one of a hundred nations (which also picks the language), the effect and
// music volumes, and signing out.
#include <cstdint>

#include "engine/core/Object.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/ui/GameUi.h"
#include "ormek/Modules/ViewManagerModule/Model_BaseViewComp.h"

class TuoluoModule;
extern template class ormek::ModelCompBase<TuoluoModule>;

class Tuoluo_UserView_Comp : public ormek::Model_BaseViewComp<TuoluoModule> {
public:
    int32_t HeadId = 0;
    int32_t NationId = 0;
    engine::Ref<engine::Image> user_head;
    engine::Ref<engine::Text> user_name;
    engine::Ref<engine::Image> user_nation;
    engine::Ref<engine::Text> user_lv;
    engine::Ref<engine::Text> user_coin;
    engine::Ref<engine::Text> user_kills;
    engine::Ref<engine::Slider> sound_slider;
    engine::Ref<engine::Slider> music_slider;
    engine::Ref<engine::InputField> name_input;
    gameui::PanelAnimation back_butt;
    gameui::PanelAnimation view;
    gameui::PanelAnimation editor_name_view;
    gameui::PanelAnimation select_nation_view;
    gameui::PanelAnimation select_head_view;

    void Load(ormek::ModelBase* module, const ormek::Args& args) override;
    void Show() override;

    void back_butt_click();
    void showview();
    void name_butt_click();
    void nation_click();
    void headimage_click();
    void select_hade();
    void select_nation();
    void soundchanage(float value);
    void muciechanage(float value);
    void editor_name_butt_click();
    void sginout_butt_click();

private:
    void Fill();
    void RedrawHome();
};
