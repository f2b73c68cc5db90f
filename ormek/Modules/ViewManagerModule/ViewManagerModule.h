#pragma once
// The view manager: owns the screen-space UI. One root object "UIRoot" (kept across scene
// loads) holds three layer roots, low, normal and high, each drawn by an orthographic camera
// of its own onto its own canvas, so the high layer is drawn over the others. Views register
// here when they load; per layer the manager keeps them in drawing order, the last on top,
// and keeps every view's index (and its canvas's sorting order) equal to its position.
//
// Load arguments: exactly one, the reference resolution (glm::vec2, 1080 x 1920 for the game).
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Camera.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "ormek/ManagerContorBase.h"
#include "ormek/Modules/ViewManagerModule/UILevel.h"
#include "ormek/Modules/ViewManagerModule/ViewComp.h"

namespace engine {
class Canvas;
class Prefab;
} // namespace engine

namespace ormek {

class ViewManagerModule : public ManagerContorBase<ViewManagerModule> {
public:
    engine::Ref<engine::GameObject> mUIRoot;
    engine::Ref<engine::Transform> mLowUIRoot, mNormalUIRoot, mHightUIRoot;
    engine::Ref<engine::Camera> mLowUICamera, mNormalUCamera, mHightUICamera;
    glm::vec2 mViewSzie{0};
    // Per layer, the views in drawing order: a view's position is its index.
    std::vector<ViewComp*> mLowViewComps, mNormalViewComps, mHightViewComps;
    // Width-or-height match of the canvas scalers: 0 on portrait screens, 1 from 16:9 wide.
    float mMatch = 0;

    engine::Transform* LowUIRoot() const { return mLowUIRoot.get(); }
    engine::Transform* NormalUIRoot() const { return mNormalUIRoot.get(); }
    engine::Transform* HightUIRoot() const { return mHightUIRoot.get(); }
    engine::Camera* LowUICamera() const { return mLowUICamera.get(); }
    engine::Camera* NormalUICamera() const { return mNormalUCamera.get(); }
    engine::Camera* HightUICamera() const { return mHightUICamera.get(); }
    glm::vec2 ViewSzie() const { return mViewSzie; }

    using ManagerContorBase<ViewManagerModule>::Load;
    // Adds the resource component and loads (reaching load end at once), then builds the
    // roots: the scene's "UIRoot", or a copy of the template "UIRoot" of this module's bundle
    // "Prefab" when the scene has none.
    void Load(const Args& agr) override;

    // A copy of VIEWASSET in VIEW's layer, registered for VIEW; nullptr with
    // "加载的界面 UI prefab 不存在" when there is no template.
    engine::GameObject* CreateView(ViewComp* View,
                                   const std::shared_ptr<engine::Prefab>& ViewAsset);
    // The active object named or at the path VIEWNAME anywhere in the scene, registered for
    // VIEW where it is (not re-parented); nullptr, silently, when there is none.
    engine::GameObject* FindView(ViewComp* View, const std::string& ViewName);
    // Moves VIEW to the top of its layer; a view already on top stays as it is.
    void SetViewToTop(ViewComp* View);
    // Gives every view of LEVEL its position as index.
    void UpdataViews(UILevel Level);
    // Takes VIEW out of its layer and renumbers the rest.
    void DeletView(ViewComp* View);

    // The list of LEVEL; nullptr before the module has loaded or for a value outside UILevel.
    std::vector<ViewComp*>* ViewsOf(UILevel Level);
    // The root of LEVEL; nullptr when it does not exist.
    engine::Transform* RootOf(UILevel Level) const;

private:
    void CreateRoots();
    // Stretches the view's object over its parent, gives it a canvas (overriding sorting)
    // and a raycaster, and appends VIEW on top of its layer.
    void RegisterView(ViewComp* View, engine::GameObject* go);
    // Gives a view's own root canvas the render mode, camera and scaling of its layer root.
    void MatchLayer(engine::Canvas& canvas, UILevel Level);
    // True when VIEW sits in its layer's list at its index.
    bool IsListed(ViewComp* View);

    bool listsReady_ = false;
};

} // namespace ormek
