/*
 * Checks how a camera converts between world, viewport and screen points and rays, how cameras are
 * looked up, and how their settings load from prefabs. Screen points are in pixels from the
 * bottom-left, with the distance along the camera's forward axis as z. The two main projection
 * tests convert each point forward and back, then compare it with ThroughMatrices, so the direct
 * conversion and the matrices must agree. Each test creates its TestEngine before any camera or
 * object.
 */
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Camera.h"
#include "engine/core/Prefab.h"
#include "engine/core/Screen.h"
#include "engine/testing/TestEngine.h"

using namespace engine;

namespace {

void ExpectNear(glm::vec3 a, glm::vec3 b, float eps = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

// With the default angles the camera looks along +z, so a point at z = 1 is one unit ahead of it.
Camera* MakeCamera(bool ortho, glm::vec3 position = {0, 0, 0}, glm::vec3 euler = {0, 0, 0}) {
    auto* go = GameObject::Create("Camera");
    go->transform()->SetPosition(position);
    go->transform()->SetEulerAngles(euler);
    auto* cam = go->AddComponent<Camera>();
    cam->orthographic = ortho;
    return cam;
}

// Screen position through the GL matrices, the way a renderer would place the point.
glm::vec3 ThroughMatrices(const Camera& cam, glm::vec3 world) {
    glm::vec4 clip = cam.projectionMatrix() * cam.worldToCameraMatrix() * glm::vec4(world, 1);
    glm::vec3 ndc = glm::vec3(clip) / clip.w;
    Rect r = cam.pixelRect();
    // GL eye space looks down -z, so the z is negated below to give a positive depth for points
    // ahead.
    glm::vec4 eye = cam.worldToCameraMatrix() * glm::vec4(world, 1);
    // Maps -1..1 onto the camera's pixel rectangle: an x of 0 on a rectangle 1080 wide starting at
    // 0 gives 540.
    return {r.x + (ndc.x + 1) * 0.5f * r.width, r.y + (ndc.y + 1) * 0.5f * r.height, -eye.z};
}

} // namespace

TEST(Camera, OrthographicMapsTheViewVolumeOntoTheScreen) {
    TestEngine t;
    Screen::SetResolution(1080, 1920);
    Camera* cam = MakeCamera(true, {0, 0, -10});
    cam->orthographicSize = 20;
    // orthographicSize is half the visible height, and the width follows from the aspect: 20 *
    // 1080 / 1920 = 11.25 units to each side.
    float halfWidth = 20.0f * 1080 / 1920;
    // The 1920 pixels cover 40 units, so one unit is 48 pixels: y = 10 lands at 960 + 480 = 1440.
    // The camera stands at z = -10, so a world z of 5 has a depth of 15.
    struct Case {
        glm::vec3 world, screen;
    } cases[] = {
        {{0, 0, 0}, {540, 960, 10}},
        {{0, 20, 5}, {540, 1920, 15}},
        {{-halfWidth, -20, 0}, {0, 0, 10}},
        {{halfWidth, 10, 0}, {1080, 1440, 10}},
    };
    for (auto& c : cases) {
        ExpectNear(cam->WorldToScreenPoint(c.world), c.screen);
        ExpectNear(cam->ScreenToWorldPoint(c.screen), c.world);
        ExpectNear(ThroughMatrices(*cam, c.world), c.screen);
    }
}

TEST(Camera, PerspectiveRoundTripsAndAgreesWithItsMatrices) {
    TestEngine t;
    Screen::SetResolution(1920, 1080);
    Camera* cam = MakeCamera(false, {3, 5, -8}, {20, -30, 0});
    cam->fieldOfView = 50;
    glm::vec3 points[] = {{0, 0, 0}, {2, 1, 4}, {-5, 3, 10}, {1, -2, 1}};
    for (glm::vec3 p : points) {
        glm::vec3 s = cam->WorldToScreenPoint(p);
        // The points must lie ahead of the camera for the perspective divide and the way back to
        // make sense.
        EXPECT_GT(s.z, 0);
        ExpectNear(cam->ScreenToWorldPoint(s), p);
        // The tolerance is wider because these are pixel values up to the thousands, worked out in
        // floats along two different routes.
        ExpectNear(ThroughMatrices(*cam, p), s, 0.05f);
        // The ray through that pixel passes the point.
        Ray ray = cam->ScreenPointToRay({s.x, s.y});
        // The dot product is the distance along the ray to the spot nearest the point, given a
        // direction of unit length. If that spot is the point itself, the ray passes through it.
        glm::vec3 toPoint = p - ray.origin;
        ExpectNear(ray.origin + ray.direction * glm::dot(toPoint, ray.direction), p, 1e-2f);
    }
    // The point straight ahead is in the middle of the screen.
    glm::vec3 ahead = cam->transform()->position() + cam->transform()->forward() * 7.0f;
    ExpectNear(cam->WorldToScreenPoint(ahead), {960, 540, 7});
}

TEST(Camera, ViewportRectPlacesTheCameraOnPartOfTheScreen) {
    TestEngine t;
    Screen::SetResolution(1000, 500);
    Camera* cam = MakeCamera(true);
    // The right half of a 1000 x 500 screen is a 500 x 500 square starting at x = 500, hence the
    // aspect of 1 and a centre at x = 500 + 250 = 750.
    cam->rect = {0.5f, 0, 0.5f, 1};
    EXPECT_EQ(cam->pixelRect(), Rect(500, 0, 500, 500));
    EXPECT_FLOAT_EQ(cam->aspect(), 1);
    ExpectNear(cam->WorldToScreenPoint({0, 0, 1}), {750, 250, 1});
    // Viewport coordinates are relative to the camera's own rectangle, so its centre stays at 0.5
    // although the rectangle is off-centre on the screen.
    ExpectNear(cam->WorldToViewportPoint({0, 0, 1}), {0.5f, 0.5f, 1});
    ExpectNear(cam->ViewportToScreenPoint({1, 1, 0}), {1000, 500, 0});
}

TEST(Camera, OrthographicRaysRunAlongForward) {
    TestEngine t;
    // A turn of 90 degrees about y swings forward from +z to +x.
    Camera* cam = MakeCamera(true, {0, 0, 0}, {0, 90, 0});
    Ray r = cam->ScreenPointToRay({0, 0});
    ExpectNear(r.direction, {1, 0, 0});
    // Orthographic rays share one direction and differ in origin, which lies on the near plane
    // under the given pixel.
    ExpectNear(r.origin, cam->ScreenToWorldPoint({0, 0, cam->nearClipPlane}));
}

TEST(Camera, MainIsTheEnabledTaggedCameraAndAllAreInDepthOrder) {
    TestEngine t;
    // The depths do not follow the order of creation, so the sorted list b, c, a (-1, 0, 2) cannot
    // come out right by accident.
    Camera* a = MakeCamera(false);
    a->depth = 2;
    Camera* b = MakeCamera(false);
    b->depth = -1;
    Camera* c = MakeCamera(false);
    c->depth = 0;
    EXPECT_EQ(Camera::main(), nullptr);
    c->gameObject()->tag = "MainCamera";
    a->gameObject()->tag = "MainCamera";
    // Both a and c carry the tag; c has the lower depth, 0 against 2, although a was created
    // first.
    EXPECT_EQ(Camera::main(), c);
    EXPECT_EQ(Camera::allCameras(), (std::vector<Camera*>{b, c, a}));
    c->SetEnabled(false);
    EXPECT_EQ(Camera::main(), a);
    EXPECT_EQ(Camera::allCamerasCount(), 2);
    // Deactivating the object hides its camera just as disabling the component does.
    a->gameObject()->SetActive(false);
    EXPECT_EQ(Camera::main(), nullptr);
    DestroyImmediate(b->gameObject());
    // With b destroyed at once, only the disabled c and the inactive a remain, and neither counts.
    EXPECT_EQ(Camera::allCamerasCount(), 0);
}

TEST(Camera, ReadsAndWritesItsSettingsInPrefabs) {
    TestEngine t;
    std::string error;
    auto prefab = Prefab::FromText("Cam", R"({"name": "Cam", "components": [{"type": "Camera",
        "orthographic": true, "orthographicSize": 20, "nearClipPlane": -100, "farClipPlane": 100,
        "depth": 2, "clearFlags": 3, "cullingMask": ["UI"], "rect": [0, 0, 0.5, 1],
        "backgroundColor": "#0E1726"}]})",
                                   "cam.json", &error);
    ASSERT_TRUE(prefab) << error;
    GameObject* go = Instantiate(*prefab);
    ASSERT_TRUE(go);
    auto* cam = go->GetComponent<Camera>();
    ASSERT_TRUE(cam);
    EXPECT_TRUE(cam->orthographic);
    EXPECT_EQ(cam->orthographicSize, 20);
    EXPECT_EQ(cam->nearClipPlane, -100);
    EXPECT_EQ(cam->depth, 2);
    EXPECT_EQ(cam->clearFlags, CameraClearFlags::Depth);
    // The prefab names layers, and each name becomes one bit: UI is layer 5, so the mask is 32.
    EXPECT_EQ(cam->cullingMask, 1u << 5);
    EXPECT_EQ(cam->rect, Rect(0, 0, 0.5f, 1));
    EXPECT_EQ(cam->backgroundColor, Color::FromBytes(0x0E, 0x17, 0x26));
    // Cloning a live object must carry the settings over as loading from the prefab does.
    GameObject* copy = Instantiate(go);
    auto* cam2 = copy->GetComponent<Camera>();
    EXPECT_EQ(cam2->cullingMask, 1u << 5);
    EXPECT_EQ(cam2->rect, cam->rect);

    auto bad = Prefab::FromText("Bad", R"({"components": [{"type": "Camera",
        "cullingMask": ["Nope"]}]})",
                                "bad.json", &error);
    // The text parses; the unknown layer name only matters when the object is built, which then
    // yields null and an error naming the field.
    EXPECT_EQ(Instantiate(*bad), nullptr);
    EXPECT_TRUE(t.log().Contains(LogLevel::Error, "cullingMask"));
}
