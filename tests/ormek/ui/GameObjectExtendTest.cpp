/*
 * Checks a set of helpers on game objects: building a path, adding components, parenting, copying
 * and creating children, clearing them, setting layers, copying a pose, and finding widgets by
 * relative path. Each test starts its own TestEngine before it creates objects and asserts on the
 * resulting hierarchy. Helpers that can't do what they are asked return null or zero, or leave the
 * object as it was, and several of these cases are also looked up in the engine's log.
 */
#include <gtest/gtest.h>

#include "engine/core/Prefab.h"
#include "engine/testing/TestEngine.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "ormek/ui/GameObjectExtend.h"

using namespace engine;
using ormek::GameObjectExtend;

namespace {

// Makes a single line of descent, each object the child of the one before, and returns the last
// and deepest one. The root is reached from there through its parents. An empty list gives null.
GameObject* Chain(const std::vector<std::string>& names) {
    Transform* parent = nullptr;
    GameObject* go = nullptr;
    for (auto& n : names) {
        go = GameObject::Create(n, parent);
        parent = go->transform();
    }
    return go;
}

void ExpectNear(glm::vec3 a, glm::vec3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}

} // namespace

TEST(GameObjectExtend, GetPathJoinsNamesFromTheRoot) {
    TestEngine t;
    EXPECT_EQ(GameObjectExtend::GetPath(Chain({"A"})), "/A");
    GameObject* c = Chain({"A", "B", "C"});
    // The path starts with a slash and includes the root's own name.
    EXPECT_EQ(GameObjectExtend::GetPath(c), "/A/B/C");
    EXPECT_EQ(GameObjectExtend::GetPath(c->transform()->parent()), "/A/B");
}

TEST(GameObjectExtend, AddMissingComponentReturnsTheExistingOne) {
    TestEngine t;
    auto* go = GameObject::Create("Box");
    auto* image = GameObjectExtend::AddMissingComponent<Image>(go);
    ASSERT_NE(image, nullptr);
    // The overloads taking an object, a transform or a component name must all find the same
    // instance, which the count of one below confirms.
    EXPECT_EQ(GameObjectExtend::AddMissingComponent<Image>(go->transform()), image);
    EXPECT_EQ(GameObjectExtend::AddMissingComponent(go, "Image"), image);
    EXPECT_EQ(go->GetComponents<Image>().size(), 1u);

    // A transform kind replaces the plain transform once.
    auto* rect = GameObjectExtend::AddMissingComponent<RectTransform>(go);
    // The object's transform is now the new RectTransform, so transform() has to be asked again
    // after such a call instead of reusing an earlier pointer.
    EXPECT_EQ(go->transform(), rect);
    EXPECT_EQ(GameObjectExtend::AddMissingComponent<RectTransform>(go), rect);

    auto* button = GameObjectExtend::AddMissingComponent(go, "Button");
    EXPECT_NE(dynamic_cast<Button*>(button), nullptr);
    // An unknown kind adds nothing, returns null and logs an error that contains the name.
    EXPECT_EQ(GameObjectExtend::AddMissingComponent(go, "NoSuchThing"), nullptr);
    EXPECT_TRUE(t.log().Contains(LogLevel::Error, "NoSuchThing"));
}

TEST(GameObjectExtend, SetParentResetsOrSetsTheLocalPose) {
    TestEngine t;
    auto* parent = GameObject::Create("Parent");
    parent->transform()->SetPosition({10, 0, 0});
    parent->transform()->SetLocalScale({2, 2, 2});
    auto* child = GameObject::Create("Child");
    child->transform()->SetPosition({3, 4, 5});
    child->transform()->SetLocalScale({7, 7, 7});
    // The child gets a position, scale and rotation that all differ from the defaults, so the
    // reset in the next call is visible in each of them.
    child->transform()->SetLocalEulerAngles({0, 90, 0});

    // Without explicit values the local pose becomes zero position, unit scale and no rotation.
    // The child's earlier world position is not kept.
    GameObjectExtend::SetParent(child, parent->transform());
    EXPECT_EQ(child->parent(), parent);
    ExpectNear(child->transform()->localPosition(), {0, 0, 0});
    ExpectNear(child->transform()->localScale(), {1, 1, 1});
    EXPECT_NEAR(glm::angle(child->transform()->localRotation()), 0, 1e-4f);

    glm::quat turn = glm::angleAxis(glm::radians(30.0f), glm::vec3(0, 0, 1));
    // The arguments after the parent are position, scale, then rotation. Position and scale have
    // the same type, so swapping them would still compile.
    GameObjectExtend::SetParent(child, parent->transform(), {1, 2, 3}, {4, 5, 6}, turn);
    ExpectNear(child->transform()->localPosition(), {1, 2, 3});
    ExpectNear(child->transform()->localScale(), {4, 5, 6});
    // The parent is at (10, 0, 0) with scale 2, so local (1, 2, 3) becomes (10 + 2, 4, 6) in the
    // world.
    ExpectNear(child->transform()->position(), {12, 4, 6});
}

TEST(GameObjectExtend, CreateToParntCopiesPrefabsAndObjectsUnderTheParent) {
    TestEngine t;
    auto* parent = GameObject::Create("Parent");
    parent->transform()->SetPosition({5, 5, 0});

    std::string error;
    auto prefab = Prefab::FromText(
        "Panel", R"({"name":"Panel","transform":{"localPosition":[9,9,9],"localScale":[3,3,3]},
                     "children":[{"name":"Title"}]})",
        "panel.json", &error);
    ASSERT_TRUE(prefab) << error;
    // Held as a plain Asset, so the call must find out at run time that this is a prefab. The
    // TextAsset below takes the same route and gives null.
    std::shared_ptr<Asset> asAsset = prefab;
    GameObject* copy = GameObjectExtend::CreateToParnt(asAsset, parent->transform());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->parent(), parent);
    // The prefab's own position of 9 and scale of 3 are replaced by the reset pose, so the copy
    // sits exactly on its parent.
    ExpectNear(copy->transform()->localPosition(), {0, 0, 0});
    ExpectNear(copy->transform()->localScale(), {1, 1, 1});
    EXPECT_NE(copy->transform()->Find("Title"), nullptr);

    // A live object can be the template too, and its children are copied with it. A null parent
    // puts the copy at the top of the hierarchy.
    GameObject* second = GameObjectExtend::CreateToParnt(copy, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->parent(), nullptr);
    EXPECT_NE(second->transform()->Find("Title"), nullptr);

    // Assets that are not object templates make nothing.
    std::shared_ptr<Asset> text = std::make_shared<TextAsset>("notes", "hello");
    EXPECT_EQ(GameObjectExtend::CreateToParnt(text, parent->transform()), nullptr);
    EXPECT_EQ(GameObjectExtend::CreateToParnt(std::shared_ptr<Asset>(), nullptr), nullptr);
}

TEST(GameObjectExtend, CreateChildAddsTheComponentKinds) {
    TestEngine t;
    auto* parent = GameObject::Create("Parent");
    parent->transform()->SetPosition({1, 2, 3});
    GameObject* byName =
        GameObjectExtend::CreateChild(parent->transform(), "Icon", {"RectTransform", "Image"});
    EXPECT_EQ(byName->name, "Icon");
    EXPECT_EQ(byName->parent(), parent);
    // Listing RectTransform among the kinds turns the child's transform into one instead of adding
    // a second transform.
    EXPECT_NE(dynamic_cast<RectTransform*>(byName->transform()), nullptr);
    EXPECT_NE(byName->GetComponent<Image>(), nullptr);
    // Equal to the parent's world position, so the child was created at local zero.
    ExpectNear(byName->transform()->position(), {1, 2, 3});

    GameObject* typed = GameObjectExtend::CreateChild<Button>(parent->transform(), "Go");
    EXPECT_NE(typed->GetComponent<Button>(), nullptr);
    EXPECT_EQ(parent->transform()->childCount(), 2);
}

TEST(GameObjectExtend, ClearChildsDestroysEveryChildAtTheEndOfTheFrame) {
    TestEngine t;
    auto* parent = GameObject::Create("Parent");
    // Ref turns false once its object is destroyed. Raw pointers could not be tested after the
    // frame ends.
    std::vector<Ref<GameObject>> kids;
    for (const char* n : {"a", "b", "c"})
        kids.emplace_back(GameObject::Create(n, parent->transform()));
    GameObjectExtend::ClearChilds(parent);
    EXPECT_EQ(parent->transform()->childCount(), 3); // still there within the frame
    // Destruction is put off to the end of the frame. Code that clears and refills a parent in one
    // frame therefore still counts the old children until then.
    t.RunFrames(1);
    EXPECT_EQ(parent->transform()->childCount(), 0);
    for (auto& k : kids)
        EXPECT_FALSE(k);
    EXPECT_TRUE(parent->activeInHierarchy());
}

TEST(GameObjectExtend, SetLayerCoversTheSubtree) {
    TestEngine t;
    GameObject* leaf = Chain({"A", "B", "C"});
    GameObject* root = leaf->transform()->root()->gameObject();
    GameObjectExtend::SetLayer(root, "UI");
    // Walks up from the deepest object to the root, so all three objects are checked. The name
    // "UI" resolves to layer 5.
    for (GameObject* g = leaf; g; g = g->parent())
        EXPECT_EQ(g->layer, 5) << g->name;
    // Started at B, the change reaches B and C and leaves A, which is above them, on layer 5.
    GameObjectExtend::SetLayer(leaf->parent(), 4);
    EXPECT_EQ(root->layer, 5);
    EXPECT_EQ(leaf->parent()->layer, 4);
    EXPECT_EQ(leaf->layer, 4);

    GameObjectExtend::SetLayer(root, "NoSuchLayer");
    // Both an unknown layer name and the number 32 are refused, and the root keeps layer 5.
    GameObjectExtend::SetLayer(root, 32);
    EXPECT_EQ(root->layer, 5);
    EXPECT_TRUE(t.log().Contains(LogLevel::Error, "NoSuchLayer"));
}

TEST(GameObjectExtend, SetTransTakesTheWorldPoseAndUnitScale) {
    TestEngine t;
    auto* anchor = GameObject::Create("Anchor");
    anchor->transform()->SetPosition({1, 2, 3});
    anchor->transform()->SetEulerAngles({0, 45, 0});
    auto* holder = GameObject::Create("Holder");
    // The scaled holder makes local and world values differ: to stand at (1, 2, 3) in the world
    // the target needs a local position of (0.5, 1, 1.5). The unit scale set by the call is the
    // local one, so the holder's scale still applies.
    holder->transform()->SetLocalScale({2, 2, 2});
    auto* target = GameObject::Create("Target", holder->transform());
    target->transform()->SetLocalScale({5, 5, 5});
    GameObjectExtend::SetTrans(target->transform(), anchor->transform());
    ExpectNear(target->transform()->position(), {1, 2, 3});
    // The dot product of two unit quaternions is 1 when they are the same rotation, which avoids
    // comparing Euler angles.
    EXPECT_NEAR(glm::dot(target->transform()->rotation(), anchor->transform()->rotation()), 1,
                1e-4f);
    ExpectNear(target->transform()->localScale(), {1, 1, 1});
}

TEST(GameObjectExtend, OnSubmitAndOnAddClickFindWidgetsByRelativePath) {
    TestEngine t;
    auto* panel = GameObject::Create("Panel");
    auto* ownImage = panel->AddComponent<Image>();
    auto* bar = GameObject::Create("Bar", panel->transform());
    auto* ok = GameObject::Create("Ok", bar->transform());
    auto* button = ok->AddComponent<Button>();

    // An empty path stands for the object itself.
    EXPECT_EQ(GameObjectExtend::OnSubmit<Image>(panel, ""), ownImage);
    EXPECT_EQ(GameObjectExtend::OnSubmit<Button>(panel, "Bar/Ok"), button);
    EXPECT_EQ(GameObjectExtend::OnSubmit<Button>(panel, "Bar/Missing"), nullptr);
    // The path leads to an object, but it has no Button, so the result is null just as for a path
    // that leads nowhere.
    EXPECT_EQ(GameObjectExtend::OnSubmit<Button>(panel, "Bar"), nullptr);

    int clicks = 0;
    // The return value identifies the added handler, and 0 is kept for failure.
    EXPECT_NE(GameObjectExtend::OnAddClick(panel, "Bar/Ok", [&] { ++clicks; }), 0u);
    button->onClick.Invoke();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(GameObjectExtend::OnAddClick(panel, "Nope", [&] { ++clicks; }), 0u);
    // The warning gives the full path from the root, although the call was given a relative one.
    EXPECT_TRUE(t.log().Contains(LogLevel::Warning, "/Panel/Nope"));
}
