/*
 * Lets the player sign in by e-mail, Google or with a local record, and hands the resulting record
 * to the game. The panels take turns on one view, and the input members always point at the fields
 * of the panel opened last. Cloud sign-ins go through Run, which waits for the task and ends in
 * SignedIn or Failed; the local ones call SignedIn directly. AutoLoginCheck tries what is stored
 * before the player has to choose, and needs Show to have run first, since that sets NationId.
 */
#include "game/login/TuoLou_LoginView_Comp.h"

#include <random>

#include "engine/core/Debug.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/ui/Toggle.h"
#include "game/TuoluoModule.h"
#include "game/data/TuoluoDataComp.h"
#include "game/home/TuoluoHomeViewComp.h"
#include "game/login/TuoLuo_Firebase_Comp.h"
#include "game/main.h"
#include "ormek/Modules/CommonModule/CommonModule.h"
#include "ormek/Modules/LanguageModule/LanguageModule.h"
#include "ormek/ui/GameObjectExtend.h"
#include "sdk/firebase/AuthError.h"
#include "sdk/firebase/FirebaseException.h"

using ormek::GameObjectExtend;

namespace {

constexpr const char* kTouristName = "100001";

void Loading(bool show) {
    auto* common = ormek::CommonModule::InstanceOrNull();
    if (!common) return;
    if (show)
        common->ShowLoadingView();
    else
        common->HideLoadingView();
}

// A field that was not found reads as empty, which the button handlers treat like one left blank.
std::string Text(const engine::Ref<engine::InputField>& input) {
    return input ? input->text() : std::string();
}

// An exception_ptr can be read only by throwing it again. A null pointer and anything not derived
// from std::exception both end as "unknown failure".
std::string Describe(std::exception_ptr error) {
    try {
        if (error) std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
    }
    return "unknown failure";
}

} // namespace

void TuoLou_LoginView_Comp::Load(ormek::ModelBase* module, const ormek::Args&) {
    ormek::Model_BaseViewComp<TuoluoModule>::Load(module, {std::string("LoginView")});
    engine::GameObject* view = UIGameobject.get();
    if (!view) return;
    auto* animator = view->GetComponent<engine::Animator>();
    // Each panel has its own animation, played forward to open it and backwards to close it. Every
    // show function below sets all five, so it works from whichever panel was open before.
    nation_view = gameui::PanelAnimation(animator, "select_nation_view");
    back_butt = gameui::PanelAnimation(animator, "back_butt");
    butts = gameui::PanelAnimation(animator, "butts");
    emailloginview = gameui::PanelAnimation(animator, "email_login_view");
    emailregisterview = gameui::PanelAnimation(animator, "email_register_view");
    ImageNationImage = GameObjectExtend::OnSubmit<engine::Image>(view, "nation_butt");

    GameObjectExtend::OnAddClick(view, "nation_butt", [this] { shownationsview(); });
    GameObjectExtend::OnAddClick(view, "back_butt", [this] { showbuttsview(); });
    GameObjectExtend::OnAddClick(view, "butts/email_login_butt", [this] { showemailloginview(); });
    GameObjectExtend::OnAddClick(view, "butts/google_login_butt",
                                 [this] { google_login_butt_click(); });
    GameObjectExtend::OnAddClick(view, "butts/anonymous_login_butt",
                                 [this] { anonymous_login_butt_click(); });
    GameObjectExtend::OnAddClick(view, "butts/tourist_butt", [this] { TouristButtClick(); });
    GameObjectExtend::OnAddClick(view, "email_login_view/register_butt",
                                 [this] { showemailregisterview(); });
    GameObjectExtend::OnAddClick(view, "email_register_view/go_login_butt",
                                 [this] { showemailloginview(); });
    GameObjectExtend::OnAddClick(view, "email_login_view/email_login_butt",
                                 [this] { email_login_butt_click(); });
    GameObjectExtend::OnAddClick(view, "email_register_view/email_register_butt",
                                 [this] { email_register_butt_click(); });
    // The number in the widget's name is the nation's id: nation_51 shows flag 51 and selects
    // nation 51. Numbers without a toggle are passed over.
    for (int i = 0; i < 100; ++i) {
        std::string path = "select_nation_view/nation_" + std::to_string(i);
        auto* toggle = GameObjectExtend::OnSubmit<engine::Toggle>(view, path);
        if (!toggle) continue;
        if (auto* image = toggle->gameObject()->GetComponent<engine::Image>())
            gameui::ShowFlag(*MyModule, image, i);
        engine::Ref<engine::Toggle> self(toggle);
        toggle->onValueChanged.AddListener([this, i, self](bool on) {
            // Switching off is no choice; only a switch to on selects a nation.
            if (!on) return;
            engine::Debug::Log("Toggle:" + std::to_string(i));
            // Each choice is a fresh switch-on, also of the nation chosen last time.
            if (self) self->SetIsOnWithoutNotify(false);
            NationId = i;
            select_nation();
            showbuttsview();
        });
    }
    Hide();
    ormek::ModelCompBase<>::LoadEnd();
}

void TuoLou_LoginView_Comp::Show() {
    ormek::Model_BaseViewComp<TuoluoModule>::Show();
    // Must come before showbuttsview, which calls select_nation and so writes NationId back to the
    // data component. Otherwise a value left in this view would replace the stored nation.
    NationId = MyModule->DataComp->NationId();
    showbuttsview();
}

void TuoLou_LoginView_Comp::showbuttsview() {
    // This panel and the register panel each have a nickname field but share NameInput, so it is
    // bound again whenever one of them opens. The local sign-in reads the field bound here.
    NameInput =
        GameObjectExtend::OnSubmit<engine::InputField>(UIGameobject.get(), "butts/nicename_Input");
    back_butt.PlayBackwards();
    butts.PlayForward();
    emailloginview.PlayBackwards();
    emailregisterview.PlayBackwards();
    nation_view.PlayBackwards();
    select_nation();
}

// Stores the nation first and then asks for the language afresh, so a change of nation also takes
// effect in the texts.
void TuoLou_LoginView_Comp::select_nation() {
    gameui::ShowFlag(*MyModule, ImageNationImage.get(), NationId);
    MyModule->DataComp->SetNationId(NationId);
    if (auto* language = ormek::LanguageModule::InstanceOrNull())
        language->ChanageLanguage(main::GetLanguage());
}

void TuoLou_LoginView_Comp::shownationsview() {
    back_butt.PlayForward();
    butts.PlayBackwards();
    emailloginview.PlayBackwards();
    emailregisterview.PlayBackwards();
    nation_view.PlayForward();
}

void TuoLou_LoginView_Comp::showemailloginview() {
    MyModule->PlayMusic("button", false);
    back_butt.PlayForward();
    butts.PlayBackwards();
    emailloginview.PlayForward();
    emailregisterview.PlayBackwards();
    nation_view.PlayBackwards();
    // The login and register panels have separate e-mail and password fields. Binding them on
    // opening makes the handlers read what was typed in the visible panel.
    EmailInput = GameObjectExtend::OnSubmit<engine::InputField>(UIGameobject.get(),
                                                                "email_login_view/eamil_Input");
    PasswordInput = GameObjectExtend::OnSubmit<engine::InputField>(
        UIGameobject.get(), "email_login_view/password_Input");
}

void TuoLou_LoginView_Comp::showemailregisterview() {
    MyModule->PlayMusic("button", false);
    back_butt.PlayForward();
    butts.PlayBackwards();
    emailloginview.PlayBackwards();
    emailregisterview.PlayForward();
    nation_view.PlayBackwards();
    engine::GameObject* view = UIGameobject.get();
    NameInput =
        GameObjectExtend::OnSubmit<engine::InputField>(view, "email_register_view/nicename_Input");
    EmailInput =
        GameObjectExtend::OnSubmit<engine::InputField>(view, "email_register_view/eamil_Input");
    PasswordInput =
        GameObjectExtend::OnSubmit<engine::InputField>(view, "email_register_view/password_Input");
}

// Tries the stored record first, which needs no cloud, and then the stored account. If neither
// leads on, the view stays open for the player to choose.
void TuoLou_LoginView_Comp::AutoLoginCheck() {
    if (Busy()) return;
    Loading(true);
    TuoluoDataComp& data = *MyModule->DataComp;
    if (auto stored = data.GetPlayerData()) {
        Hide();
        Loading(false);
        // The record has to be installed before the home view is shown, because its Show draws
        // from it. SignedIn is not used here, so nothing is pushed to the ranking.
        data.SetPlayerData(*stored);
        if (MyModule->HomeViewComp) MyModule->HomeViewComp->Show();
        return;
    }
    auto account = data.GetAccountInfo();
    if (!account) {
        Loading(false);
        return;
    }
    auto* cloud = MyModule->Firebase_Comp.get();
    // The branches that call Run leave the loading view up, and Run's continuation takes it down.
    // A break means that no sign-in was started, so the line after the switch has to do it.
    switch (account->AccountType) {
    case AccountType::Anonymously:
        if (cloud) return Run(cloud->Login_Anonymous("", NationId), Flow::Auto);
        break;
    case AccountType::Google:
        if (cloud) return Run(cloud->Login_Google(NationId), Flow::Auto);
        break;
    case AccountType::Email:
        if (cloud)
            return Run(cloud->Login_Email(account->Email, account->Password, NationId), Flow::Auto);
        break;
    // A local account has nothing to sign in to; without its stored record the player starts from
    // the buttons again.
    case AccountType::Tourist:
        break;
    }
    Loading(false);
}

void TuoLou_LoginView_Comp::email_register_butt_click() {
    if (Busy()) return;
    MyModule->PlayMusic("button", false);
    std::string name = Text(NameInput), password = Text(PasswordInput), email = Text(EmailInput);
    if (name.empty() || password.empty() || email.empty()) {
        gameui::Tip(gameui::Say("Output Error"));
        return;
    }
    // Handled before the loading view goes up, so there is nothing to take down. The null error
    // leads to the general failure tip.
    if (!MyModule->Firebase_Comp) return Failed(nullptr, Flow::Register);
    Loading(true);
    Run(MyModule->Firebase_Comp->Register_Email(email, password, name, NationId), Flow::Register);
}

void TuoLou_LoginView_Comp::email_login_butt_click() {
    if (Busy()) return;
    MyModule->PlayMusic("button", false);
    std::string email = Text(EmailInput), password = Text(PasswordInput);
    if (email.empty() || password.empty()) {
        gameui::Tip(gameui::Say("Output Error"));
        return;
    }
    if (!MyModule->Firebase_Comp) return Failed(nullptr, Flow::Email);
    Loading(true);
    Run(MyModule->Firebase_Comp->Login_Email(email, password, NationId), Flow::Email);
}

void TuoLou_LoginView_Comp::google_login_butt_click() {
    if (Busy()) return;
    MyModule->PlayMusic("button", false);
    if (!MyModule->Firebase_Comp) return Failed(nullptr, Flow::Google);
    Loading(true);
    Run(MyModule->Firebase_Comp->Login_Google(NationId), Flow::Google);
}

std::string TuoLou_LoginView_Comp::NewLocalUserId() {
    // A version 4 UUID from the system's random source: unique per installation.
    std::random_device rd;
    std::uniform_int_distribution<int> hex(0, 15);
    const char* digits = "0123456789abcdef";
    std::string id = "xxxxxxxx-xxxx-4xxx-yxxx-xxxxxxxxxxxx";
    // Each x becomes a random hex digit, while the 4 and the dashes stay. The y must be 8, 9, a or
    // b: a draw of 6 gives 8 + 6 % 4 = 10, which is the digit a. No digit is itself an x or y, so
    // a replaced character is not replaced twice.
    for (char& c : id) {
        if (c == 'x') c = digits[hex(rd)];
        if (c == 'y') c = digits[8 + hex(rd) % 4];
    }
    return id;
}

// The nickname is part of the key, so each nickname has its own place in the preferences.
std::string TuoLou_LoginView_Comp::LocalRecordKey(const std::string& nickname) {
    return "LocalPlayer." + nickname;
}

void TuoLou_LoginView_Comp::anonymous_login_butt_click() {
    if (Busy()) return;
    MyModule->PlayMusic("button", false);
    std::string name = Text(NameInput);
    if (name.empty()) {
        gameui::Tip(gameui::Say("Output Error"));
        return;
    }
    // A local player who signed out and comes back under the same nickname finds their
    // record again; anyone else starts fresh with an id of their own.
    PlayerData record(NewLocalUserId(), name, NationId, 0);
    std::string kept = engine::PlayerPrefs::GetString(LocalRecordKey(name));
    if (!kept.empty()) {
        // A kept text that does not read leaves the fresh record in place. The nation chosen now
        // wins over the one in the kept record.
        if (auto back = PlayerData::FromJson(kept)) record = *back;
        record.NationId = NationId;
    }
    // The account is stored before SignedIn, which asks IsCloudAccount whether the record also
    // belongs in the cloud.
    MyModule->DataComp->SetAccountInfo(AccountInfo(AccountType::Tourist));
    SignedIn(record);
}

// Needs no nickname and looks for no kept record: each press creates a player with a new id.
void TuoLou_LoginView_Comp::TouristButtClick() {
    if (Busy()) return;
    MyModule->PlayMusic("button", false);
    MyModule->DataComp->SetAccountInfo(AccountInfo(AccountType::Tourist));
    SignedIn(PlayerData(NewLocalUserId(), kTouristName, NationId, 2, {1, 2, 3}));
}

// Follows a cloud sign-in to its end. signingIn_ stays true until the task has failed or its
// record is about to be installed. The callbacks hold a plain this, so the weak pointer tells them
// whether the component still exists.
void TuoLou_LoginView_Comp::Run(engine::Task<PlayerData> task, Flow flow) {
    signingIn_ = true;
    std::weak_ptr<ModelCompBase<>> alive = weak_from_this();
    task.ContinueWithOnMainThread([this, alive, flow](engine::Task<PlayerData> t) {
        if (alive.expired()) return;
        Loading(false);
        if (!t.IsCompletedSuccessfully()) {
            signingIn_ = false;
            // A cancelled task carries no exception, so null is passed on and gives the general
            // tip.
            Failed(t.IsFaulted() ? t.Exception() : nullptr, flow);
            return;
        }
        PlayerData record = t.Result();
        if (flow == Flow::Google) engine::Debug::Log("GoogleButtClick player:" + record.ToJson());
        // The record is copied into a second callback, which runs after this one has returned. The
        // component may disappear in between, hence the second check.
        MyModule->VP(0, [this, alive, record] {
            if (alive.expired()) return;
            signingIn_ = false;
            SignedIn(record);
        });
    });
}

// The common end of every sign-in except a stored record. The record is installed first, because
// the ranking entry, the cloud write and the home view all work from it.
void TuoLou_LoginView_Comp::SignedIn(const PlayerData& record) {
    Hide();
    TuoluoDataComp& data = *MyModule->DataComp;
    data.SetPlayerData(record);
    data.PushRecord();
    if (data.IsCloudAccount() && MyModule->Firebase_Comp) {
        data.SaveUserDataByItem();
        MyModule->Firebase_Comp->Ranking();
    }
    if (MyModule->HomeViewComp) MyModule->HomeViewComp->Show();
}

// Collects the tips for a failure: the first authentication error, or all of them with everyone
// set. With codes -3, 17 and 12, the -3 is skipped; 17 alone is named, or 17 and 12 with everyone.
std::vector<std::string> TuoLou_LoginView_Comp::FailureTips(std::exception_ptr error, bool everyone,
                                                            bool alwaysFailed) {
    std::vector<std::string> tips;
    for (const auto& e : firebase::FirebaseExceptionsIn(error)) {
        // Database errors carry negative codes; only the authentication errors are named.
        if (e.ErrorCode() <= 0) continue;
        tips.push_back("AuthError." + firebase::auth::AuthErrorName(e.ErrorCode()) + ": ");
        if (!everyone) break;
    }
    // The general tip stands in when no error was named and, with alwaysFailed, also follows the
    // named ones. The list is therefore never empty, which Failed relies on when it reads the
    // front.
    if (tips.empty() || alwaysFailed) tips.push_back(gameui::Say("Login failed"));
    return tips;
}

void TuoLou_LoginView_Comp::Failed(std::exception_ptr error, Flow flow) {
    bool email = flow == Flow::Email;
    auto tips = FailureTips(error, email, email);
    for (const auto& tip : tips)
        gameui::Tip(tip);
    // True if at least one authentication error was named: either several tips came back, or the
    // single one is not the general text.
    bool named = tips.size() > 1 || tips.front() != gameui::Say("Login failed");
    // An e-mail failure is always logged, a Google failure only if no tip named its cause; the
    // other flows show their tips without a log line.
    if (email || (flow == Flow::Google && !named))
        engine::Debug::Log("google_login_butt_click error: " + Describe(error));
}
