// The login view and its flows in the running game, on the cloud's local store: the stored
// sign-in at start, e-mail sign-up and sign-in, the failure tips, the local ways in, nations.
#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "engine/core/CredentialStore.h"

#include "engine/core/PlayerPrefs.h"
#include "game/login/TuoLuo_Firebase_Comp.h"
#include "game/profile/Tuoluo_UserView_Comp.h"
#include "game/ui/GameUi.h"
#include "ormek/Modules/FirebaseModule/Firebase_Auth_Comp.h"
#include "ormek/Modules/LanguageModule/LanguageModule.h"
#include "sdk/firebase/AuthError.h"
#include "sdk/firebase/FirebaseException.h"
#include "tests/game/GameStage.h"

using gametest::DataFolder;
using gametest::GameRun;

namespace {

// Borrowed pointer to the root object of the login view. Nothing is checked on the way, so call it
// once RunUntilHome or RunUntilHomeAndCloud has succeeded.
engine::GameObject* Login(GameRun& run) {
    return run.game()->LoginView_Comp->UIGameobject.get();
}

// Compares whole texts and ignores position, so unrelated tips shown at the same time do not
// disturb the answer.
bool HasTip(GameRun& run, const std::string& text) {
    for (auto& tip : run.Tips())
        if (tip == text) return true;
    return false;
}

// Signs up by e-mail through the register panel, as a player does.
void Register(GameRun& run, const std::string& name, const std::string& email,
              const std::string& password) {
    // Starts from the button page, so a caller that has a panel open must go back first. Half a
    // second of game time runs before each click that opens a page and before typing, which gives
    // the page time to react.
    engine::GameObject* login = Login(run);
    run.t.RunFor(0.5);
    run.Click(login, "butts/email_login_butt");
    run.t.RunFor(0.5);
    run.Click(login, "email_login_view/register_butt");
    run.t.RunFor(0.5);
    run.TypeInto(login, "email_register_view/nicename_Input", name);
    run.TypeInto(login, "email_register_view/eamil_Input", email);
    run.TypeInto(login, "email_register_view/password_Input", password);
    // Returns straight after the click, with the outcome still open: callers wait with SignedIn or
    // run some frames before they look at the result.
    run.Click(login, "email_register_view/email_register_butt");
}

// Takes the same route as Register up to the e-mail panel and stays there instead of going on to
// the register panel. It also begins at the button page and does not wait for the answer.
void SignInByEmail(GameRun& run, const std::string& email, const std::string& password) {
    engine::GameObject* login = Login(run);
    run.t.RunFor(0.5);
    run.Click(login, "butts/email_login_butt");
    run.t.RunFor(0.5);
    run.TypeInto(login, "email_login_view/eamil_Input", email);
    run.TypeInto(login, "email_login_view/password_Input", password);
    run.Click(login, "email_login_view/email_login_butt");
}

// Waits for two things together, the data component counting the player as signed in and the login
// view being hidden, so a caller can go on to the home view at once. The result tells whether both
// came true, hence the ASSERT_TRUE around the calls.
bool SignedIn(GameRun& run) {
    return run.WaitFor([&] {
        return run.game()->DataComp->IsLogin() &&
               !run.Shown(run.game()->LoginView_Comp->UIGameobject);
    });
}

} // namespace

TEST(TuoLou_LoginView, AStoredRecordSignsInAtStartWithoutTheCloud) {
    // Declared before the run, so it is destroyed after it: the folder has to outlast the game
    // that works in it.
    DataFolder data;
    PlayerData stored("a-local-id", "Keeper", 28, 3);
    // The constructor does not take the coins, so the comparison of whole records below also
    // covers a field that can only come from the stored text.
    stored.Coin = 4321;
    // The record has to be in the preferences before GameRun is built, because the game looks for
    // it while starting.
    engine::PlayerPrefs::SetFolder(data.path.string());
    engine::PlayerPrefs::SetString("PlayerData", stored.ToJson());
    GameRun run(data.path);
    ASSERT_TRUE(run.RunUntilHome());
    run.t.RunFrames(3);
    EXPECT_TRUE(run.game()->DataComp->IsLogin());
    EXPECT_EQ(run.game()->DataComp->PlayerData(), stored);
    EXPECT_FALSE(run.Shown(run.game()->LoginView_Comp->UIGameobject));
    // The test stores no NationId of its own, so Vietnamese follows from nation 28 in the record
    // that signed in.
    EXPECT_EQ(ormek::LanguageModule::Instance()->SelectLanguage, ormek::LanguageType::VI);
}

TEST(TuoLou_LoginView, WithoutARecordTheStoredAccountTypeDecides) {
    // An empty account means that no AccountInfo is written at all. The flag staysOnLogin drives
    // two checks: the login view is shown and nobody is signed in, or the reverse of both.
    struct Case {
        const char* what;
        std::optional<AccountInfo> account;
        bool staysOnLogin;
    };
    // None of the rows stores a PlayerData record, so the account type is all the check has to go
    // by. The anonymous row is the one that gets in; the e-mail row brings complete credentials,
    // but nobody registered that address in the fresh folder.
    const Case cases[] = {
        {"nothing stored", std::nullopt, true},
        {"a local player's account", AccountInfo(AccountType::Tourist), true},
        {"an anonymous cloud account", AccountInfo(AccountType::Anonymously), false},
        {"an e-mail account unknown to the cloud",
         AccountInfo(AccountType::Email, "nobody@example.com", "secret1"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new folder for each row keeps the preferences, the credentials and the local cloud
        // store of one case out of the next.
        DataFolder data;
        engine::PlayerPrefs::SetFolder(data.path.string());
        if (c.account) engine::PlayerPrefs::SetString("AccountInfo", c.account->ToPublicJson());
        // The account is stored in two places, as the game expects it: its public JSON in the
        // preferences and the password in the credential store under a key of its own. Rows
        // without a password write no credential.
        if (c.account && !c.account->Password.empty()) {
            engine::CredentialStore::SetFolder(data.path.string());
            engine::CredentialStore::Store("AccountInfo.Password", c.account->Password);
        }
        GameRun run(data.path);
        ASSERT_TRUE(run.RunUntilHomeAndCloud());
        // The home scene started the check before the cloud was up: look again as a restart
        // with the cloud ready would.
        run.game()->LoginView_Comp->AutoLoginCheck();
        // The result is not used, since a row that starts no sign-in meets the condition at once.
        // What counts is the state after the three further frames.
        run.WaitFor([&] { return !run.game()->LoginView_Comp->SigningIn(); });
        run.t.RunFrames(3);
        EXPECT_EQ(run.Shown(run.game()->LoginView_Comp->UIGameobject), c.staysOnLogin);
        EXPECT_EQ(run.game()->DataComp->IsLogin(), !c.staysOnLogin);
        // No record was stored, so an id here must have been obtained by the sign-in itself.
        if (!c.staysOnLogin) EXPECT_FALSE(run.game()->DataComp->PlayerData().UserId.empty());
    }
}

TEST(TuoLou_LoginView, EmptyFieldsSayOutputErrorAndSendNothing) {
    DataFolder data;
    GameRun run(data.path);
    ASSERT_TRUE(run.RunUntilHomeAndCloud());
    // The e-mail and the password are filled in, which leaves the empty nickname as the reason for
    // the refusal.
    Register(run, "", "someone@example.com", "secret1");
    run.t.RunFrames(3);
    EXPECT_TRUE(HasTip(run, gameui::Say("Output Error")));
    EXPECT_FALSE(run.game()->LoginView_Comp->SigningIn());
    // SignInByEmail begins with a click on the button page, so the register panel has to be left
    // first.
    run.Click(Login(run), "back_butt");
    SignInByEmail(run, "someone@example.com", "");
    run.t.RunFrames(3);
    // The tip of the first attempt may still be listed, so HasTip would prove nothing here; the
    // state of the sign-in is checked instead.
    EXPECT_FALSE(run.game()->LoginView_Comp->SigningIn());
    EXPECT_FALSE(run.game()->DataComp->IsLogin());
    run.Click(Login(run), "back_butt");
    run.t.RunFor(0.5);
    run.Click(Login(run), "butts/anonymous_login_butt");
    EXPECT_FALSE(run.game()->DataComp->IsLogin()) << "no nickname, no local sign-in";
}

TEST(TuoLou_LoginView, SignUpThenAWrongPasswordTellsTheErrorCodeThenLoginFailed) {
    DataFolder data;
    {
        // The inner block ends the first run before a second one opens the same folder. The
        // account made here stays in the cloud's local store, and the second run depends on it.
        GameRun run(data.path);
        ASSERT_TRUE(run.RunUntilHomeAndCloud());
        Register(run, "Mailer", "mailer@example.com", "right-pass1");
        ASSERT_TRUE(SignedIn(run));
        EXPECT_EQ(run.game()->DataComp->PlayerData().UserName, "Mailer");
        auto account = run.game()->DataComp->GetAccountInfo();
        ASSERT_TRUE(account);
        EXPECT_EQ(account->AccountType, AccountType::Email);
        EXPECT_EQ(account->Email, "mailer@example.com");
        // Looks at the raw stored text, not at the parsed account, so the password would be found
        // under whatever field name it had been written.
        EXPECT_EQ(engine::PlayerPrefs::GetString("AccountInfo").find("right-pass1"),
                  std::string::npos)
            << "the password is not kept in the clear";
    }
    // A second start without the stored record: the login view, then a wrong password.
    engine::PlayerPrefs::SetFolder(data.path.string());
    // Both keys must go: a PlayerData record signs in without the cloud, and a stored account
    // could be tried again by the automatic check. The cloud still knows the address, so the
    // attempt below fails on the password and not on an unknown user.
    engine::PlayerPrefs::DeleteKey("PlayerData");
    engine::PlayerPrefs::DeleteKey("AccountInfo");
    GameRun run(data.path);
    ASSERT_TRUE(run.RunUntilHomeAndCloud());
    SignInByEmail(run, "mailer@example.com", "wrong-pass");
    // Other tips (the tip of the day) may be up as well: look at the sign-in's own.
    auto authTip = [&] {
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test. The first matching tip is returned, or an empty string while there is none.
        for (auto& tip : run.Tips())
            if (tip.rfind("AuthError.", 0) == 0) return tip;
        return std::string();
    };
    // The two tips arrive in order, the error code first and the general failure last. Waiting for
    // the code alone could end between them and make the check of the last tip fail.
    ASSERT_TRUE(run.WaitFor([&] {
        return !authTip().empty() && run.Tips().back() == gameui::Say("Login failed");
    }));
    auto tips = run.Tips();
    EXPECT_EQ(authTip(), "AuthError.WrongPassword: ");
    EXPECT_EQ(tips.back(), gameui::Say("Login failed"));
    EXPECT_FALSE(run.game()->DataComp->IsLogin());
    EXPECT_TRUE(run.Shown(Login(run), "email_login_view")) << "stays on its screen";
}

TEST(TuoLou_LoginView, ACloudAccountRenamesItsAccountFirst) {
    DataFolder data;
    GameRun run(data.path);
    ASSERT_TRUE(run.RunUntilHomeAndCloud());
    Register(run, "Before", "rename@example.com", "rename-pass1");
    ASSERT_TRUE(SignedIn(run));
    run.t.RunFor(1.5);
    // Borrowed roots of the two views: the profile is opened from the home view, and the name
    // editor is a page inside the profile.
    engine::GameObject* home = run.game()->HomeViewComp->UIGameobject.get();
    engine::GameObject* user = run.game()->UserView_Comp->UIGameobject.get();
    run.Click(home, "UserInfo");
    run.t.RunFor(0.5);
    run.Click(user, "view/bg_01/name");
    run.t.RunFor(0.5);
    run.TypeInto(user, "editor_name_view/nicename_Input", "After");
    run.Click(user, "editor_name_view/editor_name_butt");
    // For a cloud account the new name has to pass through the cloud, so the record changes some
    // time after the click. A local player's rename, in the profile tests, is visible right after
    // it.
    ASSERT_TRUE(
        run.WaitFor([&] { return run.game()->DataComp->PlayerData().UserName == "After"; }));
    auto* cloud = ormek::FirebaseModule::Instance();
    auto current = cloud->Auth_Comp->CurrentUser();
    ASSERT_TRUE(current);
    // The wait above ended on the game's record, so finding the new name here shows that the cloud
    // account had it by then as well.
    EXPECT_EQ(current->DisplayName(), "After");
    run.t.RunFrames(3);
    EXPECT_TRUE(run.Shown(user, "view")) << "back on the profile";
}

TEST(TuoLou_LoginView, ANationToggleStoresTheNationAndSwitchesTheLanguageAtOnce) {
    DataFolder data;
    GameRun run(data.path);
    ASSERT_TRUE(run.RunUntilHome());
    run.t.RunFor(0.5);
    run.Click(Login(run), "nation_butt");
    run.t.RunFor(0.5);
    ASSERT_TRUE(run.Shown(Login(run), "select_nation_view"));
    run.Click(Login(run), "select_nation_view/nation_23");
    run.t.RunFor(0.5);
    // The fallback of 51 differs from the expected 23, so a missing entry cannot pass for a stored
    // one.
    EXPECT_EQ(engine::PlayerPrefs::GetInt("NationId", 51), 23);
    EXPECT_EQ(ormek::LanguageModule::Instance()->SelectLanguage, ormek::LanguageType::JA);
    EXPECT_FALSE(run.Shown(Login(run), "select_nation_view"));
    EXPECT_TRUE(run.Shown(Login(run), "butts"));
    // Choosing a nation changes the preference and the language but signs nobody in.
    EXPECT_FALSE(run.game()->DataComp->IsLogin());
    // The nation chosen here is the player's once they sign in.
    run.SignInWithNickname("Nihon");
    EXPECT_EQ(run.game()->DataComp->PlayerData().NationId, 23);
}

TEST(TuoLou_LoginView, EachLocalPlayerGetsAnIdOfTheirOwn) {
    std::set<std::string> ids;
    // The form of a random UUID: the third group starts with the version digit 4 and the fourth
    // with 8, 9, a or b, which carries the variant bits.
    const std::regex uuid("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
    for (int i = 0; i < 2; ++i) {
        // Each pass needs its own folder. Within one folder the same nickname leads back to the
        // same player, as the sign-out test of the profile shows, and the ids would then be equal.
        DataFolder data;
        GameRun run(data.path);
        ASSERT_TRUE(run.RunUntilHome());
        run.SignInWithNickname("Same Name");
        // Refers into the record of the running game, so it is valid inside this pass only; the
        // set keeps a copy.
        const std::string& id = run.game()->DataComp->PlayerData().UserId;
        EXPECT_TRUE(std::regex_match(id, uuid)) << id;
        ids.insert(id);
    }
    EXPECT_EQ(ids.size(), 2u);
}

TEST(TuoLou_LoginView, GoogleSignsInWithTheChosenAccountAndStoresItsType) {
    ::setenv("TUOLUO_GOOGLE_ACCOUNT_EMAIL", "spinner@gmail.com", 1);
    ::setenv("TUOLUO_GOOGLE_ACCOUNT_NAME", "Spinner", 1);
    DataFolder data;
    GameRun run(data.path);
    ASSERT_TRUE(run.RunUntilHomeAndCloud());
    run.t.RunFor(0.5);
    // The account to choose is given by the two environment variables, which therefore have to be
    // set before this click.
    run.Click(Login(run), "butts/google_login_butt");
    ASSERT_TRUE(SignedIn(run));
    EXPECT_EQ(run.game()->DataComp->PlayerData().UserName, "Spinner");
    // No nation was chosen in this run, so the new record gets 51, the same value the start-up
    // language assumes when nothing is stored.
    EXPECT_EQ(run.game()->DataComp->PlayerData().NationId, 51);
    auto account = run.game()->DataComp->GetAccountInfo();
    ASSERT_TRUE(account);
    EXPECT_EQ(account->AccountType, AccountType::Google);
    EXPECT_FALSE(account->GoogleToken.empty());
    EXPECT_EQ(run.t.log().Count(engine::LogLevel::Error), 0u);
    ::unsetenv("TUOLUO_GOOGLE_ACCOUNT_EMAIL");
    ::unsetenv("TUOLUO_GOOGLE_ACCOUNT_NAME");
}

TEST(TuoLou_LoginView, FailureTipsNameTheErrorCodes) {
    using firebase::FirebaseException;
    // Builds a failure with the cloud's error one level down: a runtime_error outside, the
    // FirebaseException nested within. std::throw_with_nested picks up the exception being
    // handled, so it must be called inside the inner catch. The returned pointer keeps both alive
    // after the lambda ends.
    auto nested = [] {
        try {
            try {
                throw FirebaseException(int(firebase::auth::AuthError::WrongPassword), "wrong");
            } catch (...) {
                std::throw_with_nested(std::runtime_error("sign-in failed"));
            }
        } catch (...) {
            return std::current_exception();
        }
    }();
    auto plain = std::make_exception_ptr(std::runtime_error("no cloud"));
    const std::string failed = gameui::Say("Login failed");
    // The code is found although it sits in the nested exception. Its message "wrong" does not
    // appear: the tip ends after the colon and the space.
    EXPECT_EQ(TuoLou_LoginView_Comp::FailureTips(nested, false, false),
              (std::vector<std::string>{"AuthError.WrongPassword: "}));
    // With both flags set the general failure is added behind the code, the order that the
    // wrong-password test waits for on screen.
    EXPECT_EQ(TuoLou_LoginView_Comp::FailureTips(nested, true, true),
              (std::vector<std::string>{"AuthError.WrongPassword: ", failed}));
    // Without an error code the general failure is told even with both flags off, so a failure
    // always leaves at least one tip in these cases.
    EXPECT_EQ(TuoLou_LoginView_Comp::FailureTips(plain, false, false),
              (std::vector<std::string>{failed}));
    // A null exception pointer is accepted and gives the general failure once, not twice, although
    // both flags are set.
    EXPECT_EQ(TuoLou_LoginView_Comp::FailureTips(nullptr, true, true),
              (std::vector<std::string>{failed}));
}

TEST(TuoLuo_Firebase_Comp, TheSignInRecordPrefersTheCloudThenTheStoredRecordOfTheSameAccount) {
    // Supplies the log whose warnings are counted at the end. It stands outside the loop, so the
    // count covers all the cases together.
    engine::TestEngine t;
    // Three records share the id u1 and differ in name, nation and counters, so a result shows
    // which source it came from. The record of u2 must never be taken for u1.
    PlayerData fresh("u1", "New", 14, std::string());
    PlayerData richer("u1", "Old", 20, 5);
    richer.Coin = 900;
    PlayerData other("u2", "Other", 20, 5);
    PlayerData cloud("u1", "Cloud", 87, 1);
    cloud.Kills = 7;
    struct Case {
        const char* what;
        std::string text;
        std::optional<PlayerData> stored;
        PlayerData want;
    };
    // A readable cloud node wins even over the stored record with 900 coins. Failing that, the
    // stored record is used if its id is the same, and otherwise the fresh one. Broken JSON and
    // JSON that is no object both count as having no node.
    const Case cases[] = {
        {"no cloud node, nothing stored", "", std::nullopt, fresh},
        {"no cloud node, the same account stored", "", richer, richer},
        {"no cloud node, another account stored", "", other, fresh},
        {"a cloud node", cloud.ToJson(), richer, cloud},
        {"a cloud node that does not read", "{\"Coin\": ", richer, richer},
        {"a cloud node that is no object", "[1, 2]", std::nullopt, fresh},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(TuoLuo_Firebase_Comp::Resolve("Login_Email", fresh, c.text, c.stored), c.want);
    }
    // The two come from the last two rows. An empty text is an ordinary missing node and brings no
    // warning.
    EXPECT_EQ(t.log().Count(engine::LogLevel::Warning), 2u) << "each unreadable node is told";
}

TEST(TuoLuo_Firebase_Comp, RankingIsOrderedByKillsAndMergesWithoutDroppingPlayers) {
    auto entry = [](const std::string& id, int kills) {
        PlayerData p(id, id, 0, 0);
        p.Kills = kills;
        return std::pair<std::string, PlayerData>{id, p};
    };
    // Writes the map as "id:kills" in its iteration order, so one comparison covers order, keys
    // and values.
    auto ids = [](const ormek::OrderedMap<std::string, PlayerData>& m) {
        std::vector<std::string> out;
        for (auto& [id, p] : m)
            out.push_back(id + ":" + std::to_string(p.Kills));
        return out;
    };
    ormek::OrderedMap<std::string, PlayerData> ranking;
    // The query delivers ascending kills; ties keep the delivered order.
    TuoLuo_Firebase_Comp::MergeRanking(
        ranking, {entry("a", 1), entry("b", 5), entry("c", 5), entry("d", 9)}, true);
    // Merely reversing the delivery would give d, c, b, a. Here b stays ahead of c at 5 kills
    // each, so the descending sort has to be stable.
    EXPECT_EQ(ids(ranking), (std::vector<std::string>{"d:9", "b:5", "c:5", "a:1"}));
    // A change that omits "d" keeps it; "a" moves up with its new kills.
    TuoLuo_Firebase_Comp::MergeRanking(ranking, {entry("a", 7), entry("e", 0)}, false);
    // Player a goes from 1 to 7 and lands between 9 and 5, and e is listed although it has no
    // kills. The last argument is false here, which merges instead of replacing.
    EXPECT_EQ(ids(ranking), (std::vector<std::string>{"d:9", "a:7", "b:5", "c:5", "e:0"}));
    // A fresh read replaces the map.
    TuoLuo_Firebase_Comp::MergeRanking(ranking, {entry("x", 2)}, true);
    EXPECT_EQ(ids(ranking), (std::vector<std::string>{"x:2"}));

    firebase::database::DataSnapshot snapshot(
        "ranking", nlohmann::json::parse(R"({"p1": {"UserId": "p1", "Kills": 3}, "p2": "broken",
                                  "p3": {"Kills": 8}})"),
        {"p1", "p3"});
    engine::TestEngine t;
    auto parsed = TuoLuo_Firebase_Comp::ParseRanking(snapshot);
    // The entries keep the delivered order, 3 before 8: parsing does not sort, MergeRanking does.
    // The entry p3 has no UserId field and still gets its node's name as key, while the text under
    // p2 yields no entry.
    EXPECT_EQ(ids(parsed), (std::vector<std::string>{"p1:3", "p3:8"}));
}
