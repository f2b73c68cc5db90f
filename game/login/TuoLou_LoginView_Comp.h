#pragma once
// The login view: the nation (which also picks the language), e-mail sign-in and sign-up,
// Google, and two local ways in (a nickname, or a guest); on every start it first tries the
// stored sign-in. Every sign-in ends the same way: the view hides, the record is installed
// and the home view shows it.
#include <cstdint>
#include <exception>
#include <string>

#include "engine/core/Object.h"
#include "engine/core/Task.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "game/data/PlayerData.h"
#include "game/ui/GameUi.h"
#include "ormek/Modules/ViewManagerModule/Model_BaseViewComp.h"

class TuoluoModule;
extern template class ormek::ModelCompBase<TuoluoModule>;

class TuoLou_LoginView_Comp : public ormek::Model_BaseViewComp<TuoluoModule> {
public:
    int32_t NationId = 51;
    engine::Ref<engine::InputField> NameInput;
    engine::Ref<engine::InputField> EmailInput;
    engine::Ref<engine::InputField> PasswordInput;
    engine::Ref<engine::Image> ImageNationImage;
    gameui::PanelAnimation nation_view;
    gameui::PanelAnimation back_butt;
    gameui::PanelAnimation butts;
    gameui::PanelAnimation emailloginview;
    gameui::PanelAnimation emailregisterview;

    void Load(ormek::ModelBase* module, const ormek::Args& args) override;
    void Show() override;

    void showbuttsview();
    void select_nation();
    void shownationsview();
    void showemailloginview();
    void showemailregisterview();

    void AutoLoginCheck();
    void email_register_butt_click();
    void email_login_butt_click();
    void google_login_butt_click();
    void anonymous_login_butt_click();
    void TouristButtClick();

    // True from the start of a sign-in to its end; clicks meanwhile are ignored.
    bool SigningIn() const { return signingIn_; }

    // How a failed flow is told: "AuthError.<code name>: " per cloud error among the causes
    // (only the first unless EVERYONE), then "Login failed" when there was none (or always with
    // ALWAYSFAILED).
    static std::vector<std::string> FailureTips(std::exception_ptr error, bool everyone,
                                                bool alwaysFailed);
    // A fresh identity for a player who keeps their record on this device only.
    static std::string NewLocalUserId();
    // The record's preference key kept for a local player who signed out.
    static std::string LocalRecordKey(const std::string& nickname);

private:
    enum class Flow { Auto, Register, Email, Google };
    void Run(engine::Task<PlayerData> task, Flow flow);
    void SignedIn(const PlayerData& record);
    void Failed(std::exception_ptr error, Flow flow);
    bool Busy() const { return signingIn_; }
    bool signingIn_ = false;
};
