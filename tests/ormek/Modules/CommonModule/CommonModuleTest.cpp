// The common dialogs end to end: the real templates, pressed through scripted pointer input,
// and tips timed by the engine clock.
#include <gtest/gtest.h>

#include "engine/core/Layers.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInput.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "ormek/Modules/CommonModule/CommonModule.h"
#include "ormek/Modules/LanguageModule/LanguageModule.h"
#include "tests/ormek/Modules/ViewManagerModule/ViewTestSupport.h"

using ormek::CommonModule;

namespace {

// Drives the dialogs through a running engine: a test asks the module to show something, presses a
// button or lets time pass, then checks callbacks, texts and active views. Start comes before any
// press, because it starts resources, views, language and the common module in that order and
// keeps the view manager through which Press finds its camera. Press clicks at a screen point
// instead of calling a handler, so a hidden or covered button is not reached.
class CommonDialogs : public viewtest::UiStage {
protected:
    // A module that fails to start is recorded by EXPECT and still returned, so the test goes on
    // and may show further failures that follow from the first.
    CommonModule* Start() {
        StartResources();
        manager = StartViews();
        auto* root = ormek::Manager_ManagerModel::Instance();
        EXPECT_TRUE(RunUntilStarted(root->StartModule<ormek::LanguageModule>(
            nullptr, {ormek::LanguageType::EN}))); // the labels speak the player's language
        auto* m = root->StartModule<CommonModule>();
        EXPECT_TRUE(RunUntilStarted(m));
        return m;
    }

    // Presses and releases the pointer over the middle of the object at PATH below VIEW's
    // object, as a player would, and lets the frames run until the input is done.
    void Press(ormek::ViewComp* view, engine::GameObject* go, const std::string& path) {
        // Texts and active views may have changed since the last frame; without a fresh layout the
        // corners read below could be out of date.
        engine::Canvas::ForceUpdateCanvases();
        engine::Transform* target = go->transform()->Find(path);
        ASSERT_TRUE(target) << path;
        auto corners = static_cast<engine::RectTransform*>(target)->GetWorldCorners();
        // Corners 0 and 2 lie opposite each other, so their mean is the centre: (0, 0) and (200,
        // 80) give (100, 40).
        glm::vec3 mid = (corners[0] + corners[2]) * 0.5f;
        engine::Camera* camera =
            manager->RootOf(view->GetLevel())->GetComponent<engine::Canvas>()->worldCamera.get();
        engine::Input::Scripted().Click(glm::vec2(camera->WorldToScreenPoint(mid)));
        // The limit of 20 frames keeps input that never goes idle from hanging the test.
        for (int i = 0; i < 20 && !engine::Input::Scripted().idle(); ++i)
            t.Tick();
        // One more frame, so that work set off by the last input event can run before the caller
        // checks.
        t.Tick();
    }
    void PressBox(CommonModule* m, const std::string& path) {
        Press(m->MessageBoxComp.get(), m->MessageBoxComp->UIGameobject.get(), path);
    }
    // A destroyed tip can still be listed among the children, so those awaiting destruction are
    // left out. The order is that of the children, oldest first. The pointers do not own the tips:
    // ask again after letting time pass.
    std::vector<engine::GameObject*> Tips(CommonModule* m) {
        std::vector<engine::GameObject*> tips;
        for (auto& child : m->TipsViewComp->UIGameobject->children())
            if (!child->IsDestroyPending()) tips.push_back(child.get());
        return tips;
    }
    std::string TipText(engine::GameObject* tip) {
        return tip->transform()->Find("msg")->GetComponent<engine::Text>()->text();
    }

    // Null until Start sets it, and Press needs it.
    ormek::ViewManagerModule* manager = nullptr;
};

TEST_F(CommonDialogs, LoadsItsViewsOnTheHighLayerWithTheBoxAndBusyViewHidden) {
    auto* m = Start();
    // This compares the order as well as the content. Later tests take the back of the list for
    // the view on top, so the box starts below the busy view.
    EXPECT_EQ(manager->mHightViewComps,
              (std::vector<ormek::ViewComp*>{m->MessageBoxComp.get(), m->TipsViewComp.get(),
                                             m->LoadingViewComp.get()}));
    EXPECT_FALSE(m->MessageBoxComp->UIGameobject->activeSelf());
    EXPECT_TRUE(m->TipsViewComp->UIGameobject->activeSelf());
    EXPECT_FALSE(m->LoadingViewComp->UIGameobject->activeSelf());
    EXPECT_TRUE(m->MessageBoxComp->Message);
    EXPECT_TRUE(m->MessageBoxComp->CloseButt);
    EXPECT_TRUE(m->MessageBoxComp->ConfirmButt);
    EXPECT_TRUE(m->MessageBoxComp->CancelButt);
    EXPECT_EQ(t.log().Count(engine::LogLevel::Warning), 0u);
}

TEST_F(CommonDialogs, TheLabelsFollowTheLanguage) {
    auto* m = Start();
    engine::GameObject* box = m->MessageBoxComp->UIGameobject.get();
    engine::GameObject* busy = m->LoadingViewComp->UIGameobject.get();
    auto label = [](engine::GameObject* view, const char* path) {
        return view->transform()->Find(path)->GetComponent<engine::Text>()->text();
    };
    struct Case {
        ormek::LanguageType language;
        const char *title, *confirm, *cancel, *loading;
    };
    for (const Case& c :
         std::vector<Case>{{ormek::LanguageType::EN, "Notice", "OK", "Cancel", "Loading…"},
                           {ormek::LanguageType::RU, "Уведомление", "ОК", "Отмена", "Загрузка…"},
                           {ormek::LanguageType::ZH, "提示", "确定", "取消", "加载中…"}}) {
        // Both views are hidden here and no frame runs before the checks, so the labels have to
        // change at once, even on inactive objects.
        ormek::LanguageModule::Instance()->ChanageLanguage(c.language);
        EXPECT_EQ(label(box, "Panel/Header/Title"), c.title);
        EXPECT_EQ(label(box, "Butts/ConfirmButt/Text"), c.confirm);
        EXPECT_EQ(label(box, "Butts/CancelButt/Text"), c.cancel);
        EXPECT_EQ(label(busy, "Panel/Label"), c.loading);
    }
}

TEST_F(CommonDialogs, EachButtonHidesTheBoxAndCallsItsOwnCallbackOnce) {
    struct Case {
        const char* button;
        int confirms, cancels;
    };
    auto* m = Start();
    // The last two numbers are the calls expected for confirm and cancel; the close button makes
    // neither. The callbacks refer to the counters of one pass, and the next pass replaces them
    // through ShowBox before it presses anything.
    for (const Case& c : std::vector<Case>{
             {"Butts/ConfirmButt", 1, 0}, {"Butts/CancelButt", 0, 1}, {"CloseButt", 0, 0}}) {
        SCOPED_TRACE(c.button);
        int confirms = 0, cancels = 0;
        m->ShowBox(
            "Sign-in failed. Please try again.", [&] { ++confirms; }, [&] { ++cancels; });
        EXPECT_EQ(m->MessageBoxComp->Message->text(), "Sign-in failed. Please try again.");
        EXPECT_TRUE(m->MessageBoxComp->UIGameobject->activeSelf());
        PressBox(m, c.button);
        EXPECT_EQ(confirms, c.confirms);
        EXPECT_EQ(cancels, c.cancels);
        EXPECT_FALSE(m->MessageBoxComp->UIGameobject->activeSelf());
        PressBox(m, c.button); // the box is hidden: nothing to press
        EXPECT_EQ(confirms, c.confirms);
        EXPECT_EQ(cancels, c.cancels);
    }
    EXPECT_EQ(t.log().Count(engine::LogLevel::Warning), 0u);
}

TEST_F(CommonDialogs, ShowingTheBoxAgainReplacesTextAndCallbacks) {
    auto* m = Start();
    std::vector<std::string> calls;
    m->ShowBox(
        "first", [&] { calls.push_back("first confirm"); },
        [&] { calls.push_back("first cancel"); });
    // The box is still up from the first call. Leaving out the cancel callback must clear the old
    // one, or the press below would add "first cancel" to the list.
    m->ShowBox("second", [&] { calls.push_back("second confirm"); });
    EXPECT_EQ(m->MessageBoxComp->Message->text(), "second");
    PressBox(m, "Butts/CancelButt"); // the second box has no cancel callback
    m->ShowBox("third", [&] { calls.push_back("third confirm"); });
    PressBox(m, "Butts/ConfirmButt");
    EXPECT_EQ(calls, std::vector<std::string>{"third confirm"});
    EXPECT_TRUE(m->MessageBoxComp->ConfirmFun); // kept after use
}

// Set when the state captured by the running callback is destroyed, and what the callback saw
// of it after showing the box again (globals: the closure itself may be gone by then).
bool gCallbackStateGone = false;
bool gGoneWhileRunning = false;
// Copies of the closure share one of these through a shared_ptr, so the destructor marks the
// moment the last copy is gone.
struct CallbackState {
    ~CallbackState() { gCallbackStateGone = true; }
};

TEST_F(CommonDialogs, ACallbackMayShowTheBoxAgain) {
    auto* m = Start();
    for (const char* button : {"Butts/ConfirmButt", "Butts/CancelButt"}) {
        SCOPED_TRACE(button);
        gCallbackStateGone = false;
        // Starts as true so that the test also fails if the callback never runs.
        gGoneWhileRunning = true;
        std::function<void()> again = [m, state = std::make_shared<CallbackState>()] {
            m->ShowBox(
                "Still failing", [] {}, [] {}); // replaces this very callback
            gGoneWhileRunning = gCallbackStateGone;
        };
        m->ShowBox("Download failed", again, again);
        // Drops the test's own copy. While it lived, the state could not be released and the check
        // after the press would fail.
        again = {};
        PressBox(m, button);
        EXPECT_FALSE(gGoneWhileRunning);
        EXPECT_TRUE(gCallbackStateGone); // released once the call is over
        EXPECT_EQ(m->MessageBoxComp->Message->text(), "Still failing");
        EXPECT_TRUE(m->MessageBoxComp->UIGameobject->activeSelf());
        // Hides the box again before the next button's turn, without calling the callbacks just
        // set.
        PressBox(m, "CloseButt");
    }
}

TEST_F(CommonDialogs, TheBoxComesOverTheBusyView) {
    auto* m = Start();
    m->ShowLoadingView();
    m->ShowBox("over the busy view");
    EXPECT_EQ(manager->mHightViewComps.back(), m->MessageBoxComp.get());
    EXPECT_GT(m->MessageBoxComp->Canvas->sortingOrder, m->LoadingViewComp->Canvas->sortingOrder);
    int confirms = 0;
    // Set directly on the view after ShowBox, which would have replaced it. The press then shows
    // that the box gets the input although the busy view is active too.
    m->MessageBoxComp->ConfirmFun = [&] { ++confirms; };
    PressBox(m, "Butts/ConfirmButt");
    EXPECT_EQ(confirms, 1);
    EXPECT_TRUE(m->LoadingViewComp->UIGameobject->activeSelf());
}

TEST_F(CommonDialogs, ATipDisappearsAfterItsTime) {
    auto* m = Start();
    m->ShowTips("Not enough coins", 2);
    auto tips = Tips(m);
    ASSERT_EQ(tips.size(), 1u);
    EXPECT_EQ(TipText(tips[0]), "Not enough coins");
    auto* rect = static_cast<engine::RectTransform*>(tips[0]->transform());
    // The tip has to sit in its parent with no offset and no extra size of its own.
    EXPECT_EQ(rect->sizeDelta(), glm::vec2(0, 0));
    EXPECT_EQ(rect->anchoredPosition(), glm::vec2(0, 0));
    EXPECT_EQ(tips[0]->layer, engine::LayerMask::NameToLayer("UI"));

    // The checks fall on either side of the 2 s limit, at 1.9 s and 2.1 s, so they do not depend
    // on which frame ends the tip.
    t.RunFor(1.9);
    EXPECT_EQ(Tips(m).size(), 1u);
    t.RunFor(0.2);
    EXPECT_TRUE(Tips(m).empty());
}

TEST_F(CommonDialogs, TipsShownInQuickSuccessionEachKeepTheirOwnTime) {
    auto* m = Start();
    m->ShowTips("first", 2);
    // The first tip is due to end at 2 s and the second at 2.5 s. The checks at 2.1 s and 2.6 s
    // therefore find one tip and then none.
    t.RunFor(0.5);
    m->ShowTips("second", 2);
    auto tips = Tips(m);
    ASSERT_EQ(tips.size(), 2u);
    EXPECT_EQ(TipText(tips[1]), "second"); // drawn over the first
    t.RunFor(1.6);                         // 2.1 s after the first
    tips = Tips(m);
    ASSERT_EQ(tips.size(), 1u);
    EXPECT_EQ(TipText(tips[0]), "second");
    t.RunFor(0.5);
    EXPECT_TRUE(Tips(m).empty());
}

TEST_F(CommonDialogs, TheBusyViewIsShownAndHiddenWithoutCounting) {
    auto* m = Start();
    engine::GameObject* busy = m->LoadingViewComp->UIGameobject.get();
    // Hiding a view that was never shown must leave nothing behind. If calls were counted, this
    // one could cancel a later show, and the two shows below would need two hides.
    m->HideLoadingView();
    EXPECT_FALSE(busy->activeSelf());
    m->ShowLoadingView();
    m->ShowLoadingView();
    EXPECT_TRUE(busy->activeSelf());
    EXPECT_EQ(manager->mHightViewComps.back(), m->LoadingViewComp.get());
    m->HideLoadingView();
    EXPECT_FALSE(busy->activeSelf());
}

TEST_F(CommonDialogs, AMissingTemplateKeepsTheModuleFromStarting) {
    // Removed before the resources start, so that they come up without this template. Here root is
    // the fixture's path; the local variable below takes over the name.
    viewtest::fs::remove(root + "/content/CommonModule/Prefab/MessageBox.prefab.json");
    // The steps are written out because Start expects the common module to start, which must not
    // happen here.
    StartResources();
    StartViews();
    auto* root = ormek::Manager_ManagerModel::Instance();
    root->StartModule<ormek::LanguageModule>(nullptr, {ormek::LanguageType::EN});
    auto* m = root->StartModule<CommonModule>();
    t.RunFrames(3);
    // A failed view load shows as a module that stays in Loading, together with an error that
    // names the view.
    EXPECT_EQ(m->State, ormek::ModelBaseState::Loading);
    EXPECT_TRUE(t.log().Contains(engine::LogLevel::Error, "查找界面失败:MessageBox"));
}

} // namespace
