/*
 * Builds the layer roots at load and then keeps one list of views per layer, in drawing order. A
 * view enters through CreateView or FindView, which both end in RegisterView; SetViewToTop and
 * DeletView change the list, and UpdataViews writes the new positions back into the views. The
 * index stored in a view is also the key by which IsListed finds it, so lists and indices must
 * change together. Until Load has accepted its argument, ViewsOf returns nullptr and no view is
 * registered.
 */
#include "ormek/Modules/ViewManagerModule/ViewManagerModule.h"

#include <algorithm>
#include <any>

#include "engine/core/Debug.h"
#include "engine/core/Layers.h"
#include "engine/core/Prefab.h"
#include "engine/core/Scene.h"
#include "engine/core/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/RectTransform.h"
#include "ormek/Module_ResourceComp.h"
#include "ormek/ui/GameObjectExtend.h"

namespace ormek {

namespace {

// Portrait and square screens match the width, screens of 16:9 and wider the height, and
// the ratios between blend linearly.
float MatchFor(int width, int height) {
    // The ratio is limited to the span from 4:3 to 16:9 and rescaled to 0..1. A 1080 x 1920 screen
    // has ratio 0.5625, raised to 1.33333, so the match is 0; 1600 x 1000 has 1.6, and 0.26667 /
    // 0.44444 gives about 0.6. A height of 0 avoids the division and also ends at 0.
    float ratio = height > 0 ? float(width) / float(height) : 0.0f;
    float match = (std::clamp(ratio, 1.33333f, 1.77777f) - 1.33333f) / 0.44444f;
    // Float rounding in the division can leave the upper end slightly off 1, so the result is
    // clamped again.
    return std::clamp(match, 0.0f, 1.0f);
}

} // namespace

void ViewManagerModule::Load(const Args& agr) {
    ResourceComp = AddComp<Module_ResourceComp>();
    ManagerContorBase<ViewManagerModule>::Load(agr);
    // A wrong count and a wrong type both leave the pointer null, so they share one error path,
    // which returns before the lists are opened and the roots are built.
    const glm::vec2* size = agr.size() == 1 ? std::any_cast<glm::vec2>(&agr[0]) : nullptr;
    if (!size) {
        engine::Debug::LogError("ViewManagerModule 启动参数错误，请检查代码");
        return;
    }
    // Size and match must be stored before CreateRoots, which copies them into the scaler of each
    // layer.
    mViewSzie = *size;
    mMatch = MatchFor(engine::Screen::width(), engine::Screen::height());
    mLowViewComps.clear();
    mNormalViewComps.clear();
    mHightViewComps.clear();
    // Set before the roots exist and kept even if building them fails: FindView needs only the
    // lists, while CreateView also asks for a layer root and refuses without one.
    listsReady_ = true;
    CreateRoots();
}

void ViewManagerModule::CreateRoots() {
    engine::GameObject* root = engine::GameObject::Find("UIRoot");
    if (!root) {
        root = CreateObj("Prefab", "UIRoot");
        if (!root) return; // the resource module has said why
        // The copy is given the exact name that the lookup above searches for, whatever name it
        // was created with.
        root->name = "UIRoot";
    }
    mUIRoot = root;
    engine::Scene::KeepAcrossLoads(root);

    // The references bind to the module's own members, so the end of the loop fills those
    // directly.
    struct Layer {
        const char* name;
        engine::Ref<engine::Transform>& root;
        engine::Ref<engine::Camera>& camera;
    };
    // The order matters: the array position becomes the camera depth and the canvas sorting order,
    // so a later entry is drawn over an earlier one.
    Layer layers[] = {{"LowUIRoot", mLowUIRoot, mLowUICamera},
                      {"NormalUIRoot", mNormalUIRoot, mNormalUCamera},
                      {"HightUIRoot", mHightUIRoot, mHightUICamera}};
    const int uiLayer = engine::LayerMask::NameToLayer("UI");
    for (int i = 0; i < 3; ++i) {
        engine::Transform* layerRoot = root->transform()->Find(layers[i].name);
        engine::Transform* cameraObject = layerRoot ? layerRoot->Find("Camera") : nullptr;
        if (!cameraObject) {
            engine::Debug::LogError(std::string("ViewManagerModule: UIRoot lacks ") +
                                    layers[i].name + "/Camera");
            // The layer's root member is not assigned, so CreateView refuses views for this layer
            // while the other layers go on working.
            continue;
        }
        auto* camera =
            GameObjectExtend::AddMissingComponent<engine::Camera>(cameraObject->gameObject());
        camera->orthographic = true;
        // Clearing only depth keeps the colours already drawn by the cameras of the lower layers.
        camera->clearFlags = engine::CameraClearFlags::Depth;
        camera->nearClipPlane = -100;
        camera->farClipPlane = 100;
        camera->orthographicSize = 20;
        camera->cullingMask = 1u << uiLayer;
        camera->depth = float(i);

        auto* canvas =
            GameObjectExtend::AddMissingComponent<engine::Canvas>(layerRoot->gameObject());
        canvas->renderMode = engine::RenderMode::ScreenSpaceCamera;
        canvas->worldCamera = camera;
        canvas->sortingOrder = i;

        auto* scaler =
            GameObjectExtend::AddMissingComponent<engine::CanvasScaler>(layerRoot->gameObject());
        scaler->uiScaleMode = engine::CanvasScaler::ScaleMode::ScaleWithScreenSize;
        scaler->referenceResolution = mViewSzie;
        scaler->screenMatchMode = engine::CanvasScaler::ScreenMatchMode::MatchWidthOrHeight;
        scaler->matchWidthOrHeight = mMatch;

        layers[i].root = layerRoot;
        layers[i].camera = camera;
    }
}

std::vector<ViewComp*>* ViewManagerModule::ViewsOf(UILevel Level) {
    if (!listsReady_) return nullptr;
    switch (Level) {
    case UILevel::LowUI:
        return &mLowViewComps;
    case UILevel::NormalUI:
        return &mNormalViewComps;
    case UILevel::HightUI:
        return &mHightViewComps;
    }
    // Reached by a value outside the enumerators, such as an integer load argument cast to
    // UILevel.
    return nullptr;
}

engine::Transform* ViewManagerModule::RootOf(UILevel Level) const {
    switch (Level) {
    case UILevel::LowUI:
        return mLowUIRoot.get();
    case UILevel::NormalUI:
        return mNormalUIRoot.get();
    case UILevel::HightUI:
        return mHightUIRoot.get();
    }
    return nullptr;
}

engine::GameObject*
ViewManagerModule::CreateView(ViewComp* View, const std::shared_ptr<engine::Prefab>& ViewAsset) {
    if (!ViewAsset) {
        engine::Debug::LogError("加载的界面 UI prefab 不存在");
        return nullptr;
    }
    engine::Transform* parent = RootOf(View->GetLevel());
    // Root and list are both checked before the copy is made, so a refused view leaves no stray
    // object in the scene.
    if (!parent || !ViewsOf(View->GetLevel())) {
        engine::Debug::LogError("ViewManagerModule has no root for UI level " +
                                std::to_string(int(View->GetLevel())));
        return nullptr;
    }
    engine::GameObject* go = GameObjectExtend::CreateToParnt(ViewAsset.get(), parent);
    if (!go) return nullptr;
    RegisterView(View, go);
    return go;
}

engine::GameObject* ViewManagerModule::FindView(ViewComp* View, const std::string& ViewName) {
    engine::GameObject* go = engine::GameObject::Find(ViewName);
    // RegisterView dereferences the list unchecked, so a level without one has to be turned away
    // here.
    if (!go || !ViewsOf(View->GetLevel())) return nullptr;
    RegisterView(View, go);
    return go;
}

void ViewManagerModule::RegisterView(ViewComp* View, engine::GameObject* go) {
    auto* rect = dynamic_cast<engine::RectTransform*>(go->transform());
    if (!rect) rect = go->AddComponent<engine::RectTransform>();
    rect->SetInsetAndSizeFromParentEdge(engine::RectTransform::Edge::Left, 0, 0);
    rect->SetInsetAndSizeFromParentEdge(engine::RectTransform::Edge::Top, 0, 0);
    // The anchors are set after the insets so that their span from 0 to 1 on both axes is what
    // remains, and the rectangle follows its parent's size.
    rect->SetAnchorMin({0, 0});
    rect->SetAnchorMax({1, 1});

    auto* canvas = GameObjectExtend::AddMissingComponent<engine::Canvas>(go);
    // With sorting of its own, the canvas is ordered by the index assigned below.
    canvas->overrideSorting = true;
    GameObjectExtend::AddMissingComponent<engine::GraphicRaycaster>(go);
    // A view found outside any canvas is a root canvas of its own, which the layout sizes to
    // the screen on the next frame: it renders and scales as its layer does, so that screen is
    // the layer's full-screen rectangle rather than raw pixels.
    if (canvas->isRootCanvas()) MatchLayer(*canvas, View->GetLevel());

    auto& views = *ViewsOf(View->GetLevel());
    // The canvas is handed over first because SetIndex forwards the number to it. The list size
    // before the append is the new position: with two views listed, the third gets index 2.
    View->SetCanvas(canvas);
    View->SetIndex(int32_t(views.size()));
    views.push_back(View);
}

// The values are read from the layer root's live components, so CreateRoots remains the place that
// chooses them. Without a layer root the canvas keeps its settings.
void ViewManagerModule::MatchLayer(engine::Canvas& canvas, UILevel Level) {
    engine::Transform* layerRoot = RootOf(Level);
    if (!layerRoot) return;
    if (auto* layer = layerRoot->gameObject()->GetComponent<engine::Canvas>()) {
        canvas.renderMode = layer->renderMode;
        canvas.worldCamera = layer->worldCamera;
        canvas.planeDistance = layer->planeDistance;
    }
    if (auto* layerScaler = layerRoot->gameObject()->GetComponent<engine::CanvasScaler>()) {
        auto* scaler =
            GameObjectExtend::AddMissingComponent<engine::CanvasScaler>(canvas.gameObject());
        scaler->uiScaleMode = layerScaler->uiScaleMode;
        scaler->referenceResolution = layerScaler->referenceResolution;
        scaler->screenMatchMode = layerScaler->screenMatchMode;
        scaler->matchWidthOrHeight = layerScaler->matchWidthOrHeight;
        scaler->referencePixelsPerUnit = layerScaler->referencePixelsPerUnit;
    }
}

bool ViewManagerModule::IsListed(ViewComp* View) {
    auto* views = View ? ViewsOf(View->GetLevel()) : nullptr;
    if (!views) return false;
    int32_t index = View->GetIndex();
    // The pointer comparison is essential: an unregistered view has index 0 by default, and a
    // removed one keeps its old index, where another view may now sit. The check needs no search,
    // but it relies on the view keeping the level it was registered with.
    return index >= 0 && size_t(index) < views->size() && (*views)[size_t(index)] == View;
}

void ViewManagerModule::SetViewToTop(ViewComp* View) {
    if (!IsListed(View)) return;
    auto& views = *ViewsOf(View->GetLevel());
    size_t index = size_t(View->GetIndex());
    if (index + 1 == views.size()) return;
    // Raising A in the list A, B, C gives B, C, A, and the renumbering then assigns 0, 1 and 2 in
    // that order.
    views.erase(views.begin() + std::ptrdiff_t(index));
    views.push_back(View);
    UpdataViews(View->GetLevel());
}

void ViewManagerModule::UpdataViews(UILevel Level) {
    auto* views = ViewsOf(Level);
    if (!views) return;
    for (size_t i = 0; i < views->size(); ++i)
        (*views)[i]->SetIndex(int32_t(i));
}

void ViewManagerModule::DeletView(ViewComp* View) {
    // A second removal, as when the destructor runs after Close, stops here. During that
    // destructor the virtual getters still resolve to ViewCompBase's own versions, so the lookup
    // works.
    if (!IsListed(View)) return;
    auto& views = *ViewsOf(View->GetLevel());
    // Removing B from A, B, C moves C to position 1 while it still stores 2, so the renumbering
    // must follow before C is looked up again.
    views.erase(views.begin() + std::ptrdiff_t(View->GetIndex()));
    UpdataViews(View->GetLevel());
}

} // namespace ormek
