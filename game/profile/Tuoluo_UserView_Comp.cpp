/*
 * Shows the player's record and carries changes to it back into the data component and the home
 * view. Load finds the widgets and connects their listeners once; Show refills them from the
 * record and the sound module. The main panel and the three editing panels swap places through
 * animations: opening one plays it forward and the others backwards, and showview returns to the
 * main panel. Renaming a cloud account changes the record only after the account service has
 * agreed. Signing out clears the stored data first and then opens the login view.
 */
#include "game/profile/Tuoluo_UserView_Comp.h"

#include "engine/core/Debug.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/ui/Toggle.h"
#include "game/TuoluoModule.h"
#include "game/data/TuoluoDataComp.h"
#include "game/home/TuoluoHomeViewComp.h"
#include "game/login/TuoLou_LoginView_Comp.h"
#include "game/login/TuoLuo_Firebase_Comp.h"
#include "game/main.h"
#include "ormek/Module_SoundComp.h"
#include "ormek/Modules/FirebaseModule/FirebaseModule.h"
#include "ormek/Modules/FirebaseModule/Firebase_Auth_Comp.h"
#include "ormek/Modules/LanguageModule/LanguageModule.h"
#include "ormek/Modules/SoundModule/SoundModule.h"
#include "ormek/ui/GameObjectExtend.h"

using ormek::GameObjectExtend;

namespace {
// Path of the main panel's widgets. The editing panels lie beside "view", so their paths start at
// the root of the template.
constexpr const char* kBase = "view/bg_01/";

template <class T> T* At(engine::GameObject* view, const std::string& path) {
    return GameObjectExtend::OnSubmit<T>(view, path);
}

// Adds LISTENER to the toggles PREFIX + 0 .. COUNT-1, called with the number of the one
// switched on. Each toggle springs back, so choosing the same one again still counts.
template <class F>
void OnToggles(engine::GameObject* view, const std::string& prefix, int count, F listener) {
    for (int i = 0; i < count; ++i) {
        auto* toggle = At<engine::Toggle>(view, prefix + std::to_string(i));
        // A missing toggle is passed over without shifting the numbers of those after it.
        if (!toggle) continue;
        engine::Ref<engine::Toggle> self(toggle);
        toggle->onValueChanged.AddListener([i, self, listener](bool on) {
            // The event also comes when a toggle goes off, which is not a choice.
            if (!on) return;
            // Reset without notification, or this listener would be called again for the change it
            // makes itself.
            if (self) self->SetIsOnWithoutNotify(false);
            listener(i);
        });
    }
}
} // namespace

void Tuoluo_UserView_Comp::Load(ormek::ModelBase* module, const ormek::Args&) {
    ormek::Model_BaseViewComp<TuoluoModule>::Load(module, {std::string("UserView")});
    engine::GameObject* go = UIGameobject.get();
    if (!go) return;
    std::string base = kBase;
    // A widget missing from the template leaves its reference empty, which is why the other
    // methods test each one before use.
    user_head = At<engine::Image>(go, base + "headimage/hbg/RawImage");
    user_name = At<engine::Text>(go, base + "name/value");
    user_nation = At<engine::Image>(go, base + "nation/value");
    user_lv = At<engine::Text>(go, base + "level/value");
    user_coin = At<engine::Text>(go, base + "coin/value");
    user_kills = At<engine::Text>(go, base + "kills/value");
    sound_slider = At<engine::Slider>(go, base + "sound/Slider");
    music_slider = At<engine::Slider>(go, base + "muice/Slider");
    name_input = At<engine::InputField>(go, "editor_name_view/nicename_Input");
    auto* animator = go->GetComponent<engine::Animator>();
    // Without an animator these objects still work as values; their play calls then do nothing.
    back_butt = gameui::PanelAnimation(animator, "back_butt");
    view = gameui::PanelAnimation(animator, "view");
    editor_name_view = gameui::PanelAnimation(animator, "editor_name_view");
    select_nation_view = gameui::PanelAnimation(animator, "select_nation_view");
    select_head_view = gameui::PanelAnimation(animator, "select_head_view");

    GameObjectExtend::OnAddClick(go, "bg", [this] { back_butt_click(); });
    GameObjectExtend::OnAddClick(go, "back_butt", [this] { showview(); });
    GameObjectExtend::OnAddClick(go, base + "close", [this] { back_butt_click(); });
    GameObjectExtend::OnAddClick(go, base + "name", [this] { name_butt_click(); });
    GameObjectExtend::OnAddClick(go, base + "nation/value", [this] { nation_click(); });
    GameObjectExtend::OnAddClick(go, base + "headimage", [this] { headimage_click(); });
    GameObjectExtend::OnAddClick(go, base + "sginout_butt", [this] { sginout_butt_click(); });
    GameObjectExtend::OnAddClick(go, "editor_name_view/editor_name_butt",
                                 [this] { editor_name_butt_click(); });
    if (auto* s = sound_slider.get())
        s->onValueChanged.AddListener([this](float v) { soundchanage(v); });
    if (auto* s = music_slider.get())
        s->onValueChanged.AddListener([this](float v) { muciechanage(v); });
    // The choices look the same for all players, so their pictures are set once here and not in
    // Fill.
    for (int i = 0; i < 9; ++i)
        if (auto* image = At<engine::Image>(go, "select_head_view/head_" + std::to_string(i)))
            image->SetSprite(gameui::HeadSprite(*MyModule, i));
    for (int i = 0; i < 100; ++i)
        if (auto* image = At<engine::Image>(go, "select_nation_view/nation_" + std::to_string(i)))
            gameui::ShowFlag(*MyModule, image, i);
    // HeadId is set before select_hade, which takes the choice from the field and not from a
    // parameter. The nation toggles below work the same way with NationId.
    OnToggles(go, "select_head_view/head_", 9, [this](int i) {
        engine::Debug::Log("Toggle:" + std::to_string(i));
        HeadId = i;
        select_hade();
        showview();
    });
    OnToggles(go, "select_nation_view/nation_", 100, [this](int i) {
        engine::Debug::Log("Toggle:" + std::to_string(i));
        NationId = i;
        select_nation();
        showview();
    });
    Hide();
    ormek::ModelCompBase<>::LoadEnd();
}

// Copies the record into the widgets and also resets HeadId and NationId, so both fields match the
// record each time the view opens.
void Tuoluo_UserView_Comp::Fill() {
    const PlayerData& record = MyModule->DataComp->PlayerData();
    HeadId = record.HeadId;
    NationId = record.NationId;
    gameui::ShowHead(*MyModule, user_head.get(), record);
    if (user_name) user_name->SetText(gameui::ShortName(record.UserName));
    gameui::ShowFlag(*MyModule, user_nation.get(), record.NationId);
    if (user_coin) user_coin->SetText(std::to_string(record.Coin));
    if (user_kills) user_kills->SetText(std::to_string(record.Kills));
    if (user_lv) user_lv->SetText(std::to_string(record.Level));
}

void Tuoluo_UserView_Comp::Show() {
    Fill();
    if (auto* sound = ormek::SoundModule::InstanceOrNull()) {
        // Set without notification: a notifying call would run soundchanage or muciechanage and
        // write the value just read straight back.
        if (sound_slider)
            sound_slider->SetValueWithoutNotify(sound->GetEffectMusicValue(MyModule->ModuleName));
        if (music_slider)
            music_slider->SetValueWithoutNotify(sound->GetBackMusicValue(MyModule->ModuleName));
    }
    // Returns to the main panel in case the view was last closed with an editing panel open.
    showview();
    ormek::Model_BaseViewComp<TuoluoModule>::Show();
}

void Tuoluo_UserView_Comp::back_butt_click() {
    MyModule->PlayMusic("button", false);
    Hide();
}

// The back button is only for the editing panels, so it is hidden here together with them; the
// main panel has its own close button.
void Tuoluo_UserView_Comp::showview() {
    back_butt.PlayBackwards();
    view.PlayForward();
    editor_name_view.PlayBackwards();
    select_nation_view.PlayBackwards();
    select_head_view.PlayBackwards();
}

// Gives a direction to all five animations, not only the two that change, so the result is the
// same whichever panel was open. nation_click and headimage_click follow the same pattern.
void Tuoluo_UserView_Comp::name_butt_click() {
    MyModule->PlayMusic("button", false);
    back_butt.PlayForward();
    view.PlayBackwards();
    editor_name_view.PlayForward();
    select_nation_view.PlayBackwards();
    select_head_view.PlayBackwards();
}

void Tuoluo_UserView_Comp::nation_click() {
    MyModule->PlayMusic("button", false);
    back_butt.PlayForward();
    view.PlayBackwards();
    editor_name_view.PlayBackwards();
    select_nation_view.PlayForward();
    select_head_view.PlayBackwards();
}

void Tuoluo_UserView_Comp::headimage_click() {
    MyModule->PlayMusic("button", false);
    back_butt.PlayForward();
    view.PlayBackwards();
    editor_name_view.PlayBackwards();
    select_nation_view.PlayBackwards();
    select_head_view.PlayForward();
}

void Tuoluo_UserView_Comp::RedrawHome() {
    if (MyModule->HomeViewComp) MyModule->HomeViewComp->UpdateUserInfo();
}

// Sets the built-in sprite directly, because ShowHead would prefer the picture named in the
// record's HeadImage.
void Tuoluo_UserView_Comp::select_hade() {
    if (user_head) user_head->SetSprite(gameui::HeadSprite(*MyModule, HeadId));
    MyModule->DataComp->SetHeadId(HeadId);
    RedrawHome();
}

void Tuoluo_UserView_Comp::select_nation() {
    gameui::ShowFlag(*MyModule, user_nation.get(), NationId);
    // Has to come before the language change: GetLanguage derives the language from the player's
    // nation. Picking nation 20 switches to ZH, and nation 51 to EN.
    MyModule->DataComp->SetNationId(NationId);
    if (auto* language = ormek::LanguageModule::InstanceOrNull())
        language->ChanageLanguage(main::GetLanguage());
    RedrawHome();
}

// The sound module gets the volume for immediate effect, the data component as the player's
// setting. The second happens even when no sound module runs. muciechanage does the same for the
// music.
void Tuoluo_UserView_Comp::soundchanage(float value) {
    if (auto* sound = ormek::SoundModule::InstanceOrNull())
        sound->SetEffectMusicValue(MyModule->ModuleName, value);
    MyModule->DataComp->SetAppSoundValue(value);
}

void Tuoluo_UserView_Comp::muciechanage(float value) {
    if (auto* sound = ormek::SoundModule::InstanceOrNull())
        sound->SetBackMusicValue(MyModule->ModuleName, value);
    MyModule->DataComp->SetAppMusicValue(value);
}

void Tuoluo_UserView_Comp::editor_name_butt_click() {
    MyModule->PlayMusic("button", false);
    std::string name = name_input ? name_input->text() : std::string();
    TuoluoDataComp& data = *MyModule->DataComp;
    // Compared with the full name in the record, not with the shortened one on the main panel.
    if (name.empty() || name == data.PlayerData().UserName) {
        gameui::Tip(gameui::Say("Output Error"));
        return;
    }
    // Shared by both paths below. name is captured by value because on the cloud path this runs
    // after the method has returned.
    auto renamed = [this, name] {
        MyModule->DataComp->ChanageName(name);
        if (user_name) user_name->SetText(gameui::ShortName(name));
        RedrawHome();
        showview();
    };
    // A player kept on this device only renames here; a cloud account renames its account
    // first.
    if (!data.IsCloudAccount()) {
        renamed();
        return;
    }
    auto* cloud = ormek::FirebaseModule::InstanceOrNull();
    auto* auth = cloud ? cloud->Auth_Comp.get() : nullptr;
    // Without the account service a cloud account keeps its old name here as well, so the two do
    // not drift apart.
    if (!auth) {
        gameui::Tip(gameui::Say("Login failed"));
        return;
    }
    firebase::auth::UserProfile profile;
    profile.DisplayName = name;
    // Declared outside the try block because the continuation is attached after it. The catch
    // covers a call that throws at once; a failure that comes later is seen in the continuation.
    engine::Task<> update;
    try {
        update = auth->UpdateUserProfileAsync(profile);
    } catch (const std::exception&) {
        gameui::Tip(gameui::Say("Login failed"));
        return;
    }
    // renamed holds a plain this, so the continuation first checks that the view still exists. A
    // weak pointer allows that check without keeping the view alive.
    std::weak_ptr<ModelCompBase<>> alive = weak_from_this();
    // Continues on the main thread because renamed touches widgets.
    update.ContinueWithOnMainThread([alive, renamed](engine::Task<> t) {
        if (alive.expired()) return;
        if (!t.IsCompletedSuccessfully()) {
            gameui::Tip(gameui::Say("Login failed"));
            return;
        }
        renamed();
        // Saved after renamed, so that the record already carries the new name.
        if (auto* game = TuoluoModule::InstanceOrNull()) game->DataComp->SaveUserDataByUserName();
    });
}

void Tuoluo_UserView_Comp::sginout_butt_click() {
    MyModule->PlayMusic("button", false);
    Hide();
    TuoluoDataComp& data = *MyModule->DataComp;
    // The next start shows the login view: the stored sign-in and record go. A player kept on
    // this device only gets the record back by signing in again with the same nickname; a
    // cloud account finds it in the cloud.
    if (!data.IsCloudAccount() && data.IsLogin())
        engine::PlayerPrefs::SetString(
            TuoLou_LoginView_Comp::LocalRecordKey(data.PlayerData().UserName),
            data.PlayerData().ToJson());
    // The steps from here on wipe the session, so the local copy above has to be written before
    // them: it needs the account kind, the nickname and the record.
    if (MyModule->Firebase_Comp) MyModule->Firebase_Comp->SginOut();
    data.SetAccountInfo(AccountInfo());
    // Deleted after the account info has been replaced, so nothing that call may have stored under
    // these keys is left behind.
    engine::PlayerPrefs::DeleteKey(TuoluoDataComp::kAccountInfoKey);
    engine::PlayerPrefs::DeleteKey(TuoluoDataComp::kPlayerDataKey);
    // No record is installed until the next sign-in, so choices made on the login view (the
    // nation) do not write the old record back.
    data.islogin = false;
    // Comes last, so the login view opens with the old session already cleared.
    if (MyModule->LoginView_Comp) MyModule->LoginView_Comp->Show();
}
