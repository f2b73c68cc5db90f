// The view manager: its layer roots and cameras, the registration of views and their order in
// each layer, and the two view bases.
#include <gtest/gtest.h>

#include "engine/core/Layers.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/RectTransform.h"
#include "ormek/Module_ResourceComp.h"
#include "ormek/Modules/ViewManagerModule/Model_BaseViewComp.h"
#include "ormek/Modules/ViewManagerModule/Module_BaseViewComp.h"
#include "tests/ormek/Modules/ViewManagerModule/ViewTestSupport.h"

using ormek::Args;
using ormek::UILevel;
using ormek::UIOption;
using ormek::ViewComp;
using ormek::ViewManagerModule;

namespace viewtest {

// A module that owns the views a test gives it, with resources under its own name.
class ViewProbe : public ormek::ManagerContorBase<ViewProbe> {
public:
    // Must be filled before the module is started, because Load reads it once.
    std::vector<std::shared_ptr<ormek::ModelCompBase<>>> views;
    using ormek::ManagerContorBase<ViewProbe>::Load;
    void Load(const Args& agr) override {
        // The resource component goes in before the views, and the base Load runs last, when the
        // components have all been added.
        ResourceComp = AddComp<ormek::Module_ResourceComp>();
        for (auto& v : views)
            AddComp(v);
        ormek::ManagerContorBase<ViewProbe>::Load(agr);
    }
};

// A view that loads with the arguments it was made with and reports load end once it has its
// scene object.
class ProbeView : public ormek::Model_BaseViewComp<ViewProbe> {
public:
    // The arguments are stored because AddComp(v) takes a finished view and offers no place to
    // pass them.
    explicit ProbeView(Args a) : args(std::move(a)) {}
    Args args;
    // The arguments handed in are ignored in favour of the stored ones, so views with different
    // layers and options can share one module.
    void Load(ormek::ModelBase* module, const Args&) override {
        Model_BaseViewComp::Load(module, args);
        // Without a scene object the view stays in its loading state, and that in turn keeps its
        // module from starting. The failure tests below rely on this.
        if (UIGameobject) ModelCompBase<>::LoadEnd();
    }
};

// The counterpart of ProbeView on the module-typed base: it passes only the object name, so the
// layer is left to the base class.
class PlainView : public ormek::Module_BaseViewComp {
public:
    void Load(ormek::ModelBase* module, const Args&) override {
        Module_BaseViewComp::Load(module, {std::string("Panel")});
        if (UIGameobject) ModelCompBase<>::LoadEnd();
    }
};

} // namespace viewtest

namespace {

using namespace viewtest;

// The size and position are deliberately not zero, so a test that finds zeros knows that
// registration set them. The child lets a test check that a change reaches below the top object.
constexpr const char* kPanel = R"({
    "name": "Panel",
    "transform": {"type": "RectTransform", "sizeDelta": [300, 200], "anchoredPosition": [5, 7]},
    "components": [{"type": "Image"}],
    "children": [{"name": "Label", "transform": {"type": "RectTransform"},
                  "components": [{"type": "Text", "text": "label"}]}]
})";

// Makes a view without loading it; the module it is given to does that.
std::shared_ptr<ProbeView> View(Args args) {
    return std::make_shared<ProbeView>(std::move(args));
}

class ViewManager : public UiStage {
protected:
    // Resources, the view manager, and a probe module with VIEWS (not waited for).
    ViewProbe* StartProbe(std::vector<std::shared_ptr<ormek::ModelCompBase<>>> views,
                          bool withManager = true) {
        // The content comes first, then the resources and the manager, and the probe last, because
        // its views need the template and the layer roots while they load.
        AddContent("ViewProbe/Prefab/Panel.prefab.json", kPanel);
        StartResources();
        // With false the fixture's manager stays null, for a test that has started a view manager
        // of its own.
        if (withManager) manager = StartViews();
        auto probe = std::make_shared<ViewProbe>();
        probe->views = std::move(views);
        // The name decides where templates are looked up: "ViewProbe" matches the folder used for
        // the content above.
        ormek::Manager_ManagerModel::Instance()->StartModuleObj("ViewProbe", probe);
        // The returned pointer stays valid only because the manager model holds the module after
        // the local shared_ptr is gone.
        return probe.get();
    }
    // Returns a copy of the current order, not a live view, and needs a started manager.
    std::vector<ViewComp*> Normal() { return manager->mNormalViewComps; }

    ViewManagerModule* manager = nullptr;
};

TEST_F(ViewManager, MatchFollowsTheScreenShape) {
    PlaceContent("ViewManagerModule/Prefab/UIRoot.prefab.json");
    struct Case {
        int width, height;
        float match;
    };
    // Portrait, square and 4:3 screens give 0, and 16:9 or wider gives 1. The last case lies
    // between: 1555/1000 is 1.555, and on a straight line from 4/3 to 16/9 that is about 0.222 /
    // 0.444, close to 0.4988.
    for (const Case& c : std::vector<Case>{{1080, 1920, 0},
                                           {1080, 2340, 0},
                                           {1200, 1200, 0},
                                           {1600, 1200, 0},
                                           {1920, 1080, 1},
                                           {2560, 1080, 1},
                                           {1555, 1000, 0.49876f}}) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        engine::Screen::SetResolution(c.width, c.height);
        // A fresh module per case, made and loaded by hand. The resolution has to be set before
        // Load, which derives the match value from it.
        auto m = std::make_shared<ViewManagerModule>();
        m->Load(Args{glm::vec2(1080, 1920)});
        EXPECT_NEAR(m->mMatch, c.match, 1e-4f);
        ASSERT_TRUE(m->HightUIRoot());
        auto* scaler = m->HightUIRoot()->GetComponent<engine::CanvasScaler>();
        // The computed value must also reach the scaler, since that is the component that applies
        // it.
        EXPECT_EQ(scaler->matchWidthOrHeight, m->mMatch);
    }
    EXPECT_EQ(t.log().Count(engine::LogLevel::Warning), 0u);
}

TEST_F(ViewManager, BuildsTheLayersFromItsTemplateWhenTheSceneHasNone) {
    // No UIRoot is placed in this scene, so the manager has to create one, and the resources must
    // be running to supply the template.
    StartResources();
    auto* m = StartViews();
    ASSERT_TRUE(m->mUIRoot);
    EXPECT_EQ(m->mUIRoot->name, "UIRoot");
    // Being in the persistent scene is what lets the layers outlive a scene change.
    EXPECT_EQ(m->mUIRoot->scene(), &t.engine().persistentScene());
    EXPECT_EQ(m->ViewSzie(), glm::vec2(1080, 1920));

    struct Layer {
        const char* path;
        engine::Transform* root;
        engine::Camera* camera;
    };
    // Ordered from back to front, so the loop index is also the expected camera depth and canvas
    // sorting order.
    std::vector<Layer> layers{{"UIRoot/LowUIRoot", m->LowUIRoot(), m->LowUICamera()},
                              {"UIRoot/NormalUIRoot", m->NormalUIRoot(), m->NormalUICamera()},
                              {"UIRoot/HightUIRoot", m->HightUIRoot(), m->HightUICamera()}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(layers[i].path);
        ASSERT_TRUE(layers[i].root && layers[i].camera);
        // The search by path must give the very object the accessor returns, which checks both the
        // names and the nesting.
        EXPECT_EQ(engine::GameObject::Find(layers[i].path), layers[i].root->gameObject());
        EXPECT_EQ(engine::GameObject::Find(std::string(layers[i].path) + "/Camera"),
                  layers[i].camera->gameObject());
        const engine::Camera& cam = *layers[i].camera;
        EXPECT_TRUE(cam.orthographic);
        EXPECT_EQ(cam.clearFlags, engine::CameraClearFlags::Depth);
        EXPECT_EQ(cam.nearClipPlane, -100);
        EXPECT_EQ(cam.farClipPlane, 100);
        EXPECT_EQ(cam.orthographicSize, 20);
        EXPECT_EQ(cam.depth, float(i));
        EXPECT_EQ(cam.cullingMask, engine::LayerMask::GetMask({"UI"}));
        auto* canvas = layers[i].root->GetComponent<engine::Canvas>();
        ASSERT_TRUE(canvas);
        EXPECT_EQ(canvas->renderMode, engine::RenderMode::ScreenSpaceCamera);
        // Each layer's canvas is tied to its own camera and not to a shared one.
        EXPECT_EQ(canvas->worldCamera.get(), &cam);
        EXPECT_EQ(canvas->sortingOrder, i);
        auto* scaler = layers[i].root->GetComponent<engine::CanvasScaler>();
        ASSERT_TRUE(scaler);
        EXPECT_EQ(scaler->uiScaleMode, engine::CanvasScaler::ScaleMode::ScaleWithScreenSize);
        EXPECT_EQ(scaler->referenceResolution, glm::vec2(1080, 1920));
        EXPECT_EQ(scaler->matchWidthOrHeight, 0);
    }
    EXPECT_EQ(t.log().Count(engine::LogLevel::Warning), 0u);
}

TEST_F(ViewManager, AdoptsTheUIRootOfTheSceneAndKeepsItAcrossLoads) {
    engine::GameObject* placed = PlaceContent("ViewManagerModule/Prefab/UIRoot.prefab.json");
    auto* m = StartViews(); // no resources needed: nothing is created
    EXPECT_EQ(m->mUIRoot.get(), placed);
    // The next scene is empty, so a UIRoot found after the switch can only be the one that was
    // kept.
    engine::SceneManager::RegisterScene("next", R"({"objects": []})", "test");
    engine::SceneManager::LoadScene("next");
    t.RunFrames(2);
    EXPECT_EQ(engine::SceneManager::GetActiveScene().name, "next");
    EXPECT_TRUE(m->HightUIRoot());
    // The pointer comparison shows that the original object survived and was not replaced by a new
    // one of the same name.
    EXPECT_EQ(engine::GameObject::Find("UIRoot"), placed);
    EXPECT_EQ(t.log().Count(engine::LogLevel::Warning), 0u);
}

TEST_F(ViewManager, WrongArgumentsLeaveItWithoutRoots) {
    // A usable UIRoot is in the scene, so the missing roots below result from the arguments and
    // not from a missing object.
    PlaceContent("ViewManagerModule/Prefab/UIRoot.prefab.json");
    // The cases are no argument, one too many, and one of the wrong type.
    for (const Args& args : std::vector<Args>{
             {}, {glm::vec2(1080, 1920), glm::vec2(1, 1)}, {std::string("1080x1920")}}) {
        SCOPED_TRACE(args.size());
        // The log is cleared for each case, or the error from the previous one would satisfy the
        // check.
        t.log().Clear();
        auto m = std::make_shared<ViewManagerModule>();
        m->Load(args);
        EXPECT_TRUE(t.log().Contains(engine::LogLevel::Error,
                                     "ViewManagerModule 启动参数错误，请检查代码"));
        // Loading still ends, so bad arguments do not leave whatever waits for this module
        // hanging.
        EXPECT_EQ(m->State, ormek::ModelBaseState::LoadEnd);
        EXPECT_FALSE(m->mUIRoot);
        EXPECT_FALSE(m->HightUIRoot());
        // Without roots the result is a null pointer and not an empty list, so a caller has to
        // test it before use.
        EXPECT_EQ(m->ViewsOf(UILevel::LowUI), nullptr);
    }
}

TEST_F(ViewManager, ViewsCannotLoadWhenTheManagerHasNoRoots) {
    auto* m = ormek::Manager_ManagerModel::Instance()->StartModule<ViewManagerModule>();
    ASSERT_TRUE(RunUntilStarted(m)); // it still starts
    auto view = View({std::string("Panel"), UILevel::NormalUI});
    // The second argument keeps StartProbe from starting another manager over the one without
    // roots.
    auto* probe = StartProbe({view}, false);
    t.RunFrames(3);
    // The template exists here; the view fails because it has no layer to go into, and its module
    // keeps waiting for it.
    EXPECT_EQ(probe->State, ormek::ModelBaseState::Loading);
    EXPECT_TRUE(t.log().Contains(engine::LogLevel::Error, "查找界面失败:Panel"));
}

TEST_F(ViewManager, ViewsStackInTheirLayerAndRenumber) {
    auto first = View({std::string("Panel"), UILevel::NormalUI});
    auto second = View({std::string("Panel"), UILevel::NormalUI});
    auto third = View({std::string("Panel"), UILevel::NormalUI});
    auto* probe = StartProbe({first, second, third});
    ASSERT_TRUE(RunUntilStarted(probe));

    // A view's place is held in three spots that must agree: the manager's list, the view's index
    // and its canvas's sorting order. The size is asserted first so that the loop cannot read past
    // the end.
    auto expectOrder = [&](std::vector<ProbeView*> order) {
        ASSERT_EQ(Normal().size(), order.size());
        for (size_t i = 0; i < order.size(); ++i) {
            EXPECT_EQ(Normal()[i], order[i]) << i;
            EXPECT_EQ(order[i]->GetIndex(), int(i));
            EXPECT_EQ(order[i]->Canvas->sortingOrder, int(i));
        }
    };
    expectOrder({first.get(), second.get(), third.get()});
    EXPECT_TRUE(manager->mLowViewComps.empty());
    EXPECT_TRUE(manager->mHightViewComps.empty());

    // Showing moves a view to the end of its list, which is the top: first, second, third becomes
    // second, third, first, and the indices are dealt out again from 0.
    first->Show();
    expectOrder({second.get(), third.get(), first.get()});
    first->Show(); // already on top
    expectOrder({second.get(), third.get(), first.get()});

    third->Hide(); // hidden views keep their place
    EXPECT_FALSE(third->UIGameobject->activeSelf());
    expectOrder({second.get(), third.get(), first.get()});
    third->Show();
    EXPECT_TRUE(third->UIGameobject->activeSelf());
    // Hiding did not move the view, but showing it again did: third leaves index 1 for 2, and
    // first slides down to 1.
    expectOrder({second.get(), first.get(), third.get()});

    // Taken before the removal, so the test can still ask afterwards whether the object is alive.
    engine::Ref<engine::GameObject> gone = first->UIGameobject;
    probe->RemoveComp(first); // closing the middle one
    // The view above the gap moves down from index 2 to 1, so the numbers stay without holes.
    expectOrder({second.get(), third.get()});
    // Gives the engine a frame to carry out the destruction before the reference is tested.
    t.RunFrames(1);
    EXPECT_FALSE(gone);
    EXPECT_EQ(t.log().Count(engine::LogLevel::Warning), 0u);
}

TEST_F(ViewManager, ARegisteredViewCoversItsLayerRootOnTheUILayer) {
    auto high = View({std::string("Panel"), UILevel::HightUI});
    auto plain = std::make_shared<PlainView>();
    auto* probe = StartProbe({high, plain});
    ASSERT_TRUE(RunUntilStarted(probe));
    const int ui = engine::LayerMask::NameToLayer("UI");

    ASSERT_TRUE(high->UIGameobject);
    engine::GameObject* go = high->UIGameobject.get();
    EXPECT_EQ(go->transform()->parent(), manager->HightUIRoot());
    auto* rect = dynamic_cast<engine::RectTransform*>(go->transform());
    ASSERT_TRUE(rect);
    // Anchors from 0 to 1 with zero size and offset stretch the view over its parent. The template
    // had a size of 300 by 200 at (5, 7), so these values come from registration.
    EXPECT_EQ(rect->anchorMin(), glm::vec2(0, 0));
    EXPECT_EQ(rect->anchorMax(), glm::vec2(1, 1));
    EXPECT_EQ(rect->sizeDelta(), glm::vec2(0, 0));
    EXPECT_EQ(rect->anchoredPosition(), glm::vec2(0, 0));
    ASSERT_EQ(high->Canvas.get(), go->GetComponent<engine::Canvas>());
    EXPECT_TRUE(high->Canvas->overrideSorting);
    EXPECT_TRUE(go->GetComponent<engine::GraphicRaycaster>());
    EXPECT_EQ(go->layer, ui);
    // The rendering layer is passed on to children as well; otherwise the label would stay on its
    // old layer and be missed by a camera that draws only "UI".
    EXPECT_EQ(go->transform()->Find("Label")->gameObject()->layer, ui);
    EXPECT_EQ(manager->mHightViewComps, std::vector<ViewComp*>{high.get()});

    // The module-typed base: always the low layer, rendering layers left as they were.
    ASSERT_TRUE(plain->UIGameobject);
    EXPECT_EQ(plain->GetLevel(), UILevel::LowUI);
    EXPECT_EQ(plain->UIGameobject->transform()->parent(), manager->LowUIRoot());
    EXPECT_EQ(plain->UIGameobject->layer, 0);
    EXPECT_EQ(manager->mLowViewComps, std::vector<ViewComp*>{plain.get()});
}

TEST_F(ViewManager, AutoAdoptsAnObjectOfTheSceneAndCreatesOtherwise) {
    // The object sits under a holder outside the layer roots, so a change of parent would show.
    auto* holder = engine::GameObject::Create("Holder");
    holder->AddComponent<engine::RectTransform>();
    auto* existing = engine::GameObject::Create("Existing", holder->transform());
    existing->AddComponent<engine::RectTransform>();

    // No template of this name exists, so this view can load only by finding the object already in
    // the scene.
    auto adopted = View({std::string("Existing"), UILevel::HightUI, UIOption::Auto});
    auto created = View({std::string("Panel"), UILevel::HightUI, UIOption::Auto});
    auto* probe = StartProbe({adopted, created});
    ASSERT_TRUE(RunUntilStarted(probe));
    EXPECT_EQ(adopted->UIGameobject.get(), existing);
    EXPECT_EQ(existing->transform()->parent(), holder->transform()); // not re-parented
    ASSERT_TRUE(created->UIGameobject);
    EXPECT_EQ(created->UIGameobject->transform()->parent(), manager->HightUIRoot());
    // Both views are registered in the layer's list, although one of them does not hang under the
    // layer's root.
    EXPECT_EQ(manager->mHightViewComps, (std::vector<ViewComp*>{adopted.get(), created.get()}));
}

TEST_F(ViewManager, AViewWithoutItsObjectNeverLetsItsModuleStart) {
    struct Case {
        const char* module;
        Args args;
        const char* failure;
        bool templateMissing;
    };
    // The first case tries to create from a template that does not exist, the second only searches
    // the scene. Both end in the same kind of error, but only the first also reports a missing
    // template.
    for (const Case& c : std::vector<Case>{
             {"ViewProbe", {std::string("Nope"), UILevel::NormalUI}, "查找界面失败:Nope", true},
             {"FindProbe",
              {std::string("Nowhere"), UILevel::NormalUI, UIOption::Find},
              "查找界面失败:Nowhere",
              false}}) {
        SCOPED_TRACE(c.failure);
        auto view = View(c.args);
        auto probe = std::make_shared<ViewProbe>();
        probe->views = {view};
        // Resources and manager are set up in the first round and shared by the second.
        if (!manager) {
            AddContent("ViewProbe/Prefab/Panel.prefab.json", kPanel);
            StartResources();
            manager = StartViews();
        }
        t.log().Clear();
        ormek::Manager_ManagerModel::Instance()->StartModuleObj(c.module, probe);
        t.RunFrames(3);
        EXPECT_EQ(probe->State, ormek::ModelBaseState::Loading);
        EXPECT_EQ(view->State, ormek::ModelCompBaseState::Loading);
        EXPECT_TRUE(t.log().Contains(engine::LogLevel::Error, c.failure));
        // Comparing with the flag checks both directions: the message must appear in the first
        // case and must be absent in the second.
        EXPECT_EQ(t.log().Contains(engine::LogLevel::Error, "加载的界面 UI prefab 不存在"),
                  c.templateMissing);
        // A view that failed to get its object must not take a place in the layer's order.
        EXPECT_TRUE(Normal().empty());
    }
}

} // namespace

// A view found at the top of the scene (under no canvas) is a root canvas of its own: it still
// covers its layer's full-screen rectangle, through the layer's camera, after layouts run.
TEST_F(ViewManager, AViewFoundOutsideACanvasKeepsTheFullScreenRectangleOfItsLayer) {
    // Created with no parent, so no canvas above it can supply a size, a camera or a scale.
    auto* loose = engine::GameObject::Create("Loose");
    loose->AddComponent<engine::RectTransform>();
    auto found = View({std::string("Loose"), UILevel::NormalUI, UIOption::Find});
    auto* probe = StartProbe({found});
    ASSERT_TRUE(RunUntilStarted(probe));
    ASSERT_EQ(found->UIGameobject.get(), loose);
    // Layout runs with the frames, and it is the step that could overwrite the rectangle set at
    // registration.
    t.RunFrames(3);
    auto* rect = dynamic_cast<engine::RectTransform*>(loose->transform());
    auto* layer = dynamic_cast<engine::RectTransform*>(manager->NormalUIRoot());
    ASSERT_TRUE(rect && layer);
    // Sizes are compared with the layer root's instead of fixed numbers, so the test does not
    // depend on the screen's resolution.
    EXPECT_EQ(rect->rect().size(), layer->rect().size());
    auto* canvas = loose->GetComponent<engine::Canvas>();
    auto* layerCanvas = manager->NormalUIRoot()->gameObject()->GetComponent<engine::Canvas>();
    EXPECT_EQ(canvas->eventCamera(), layerCanvas->eventCamera());
    // Equal camera and scale factor mean that the loose view is drawn and sized like one placed
    // under the layer's root.
    EXPECT_EQ(canvas->scaleFactor(), layerCanvas->scaleFactor());
}
