// The version manager's default view drawn for real: in the middle of an update (the second
// bundle half received) and with the download error box over it when the server goes away. Each
// picture goes to test-artifacts/ for a person to look at; the test checks what a person would: the
// texts fit at a readable size and each bar shows its progress in its colour.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "engine/core/SceneManager.h"
#include "engine/core/Screen.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "ormek/Modules/VersionManagerModule/VersionManageDefaultInfoOutComp.h"
#include "tests/engine/backend/WindowTestSupport.h"
#include "tests/ormek/Modules/VersionManagerModule/UpdateStage.h"

namespace {

using namespace vmtest;

class DefaultInfoOutScreen : public UpdateStage {
protected:
    // The boot scene's UI (without its entry object), as the game has it when it updates.
    void LoadBootUi() {
        auto scene = nlohmann::json::parse(
            Slurp(std::string(TUOLUO_SOURCE_DIR) + "/content/App/Boot.scene.json"));
        auto& objects = scene["objects"];
        for (auto it = objects.begin(); it != objects.end();)
            it = (*it)["name"] == "Main" ? objects.erase(it) : it + 1;
        engine::SceneManager::RegisterScene("bootui", scene.dump(), "Boot.scene.json");
        engine::SceneManager::LoadScene("bootui");
        t.Tick();
    }
    // The colour of the image at FX, FY (0..1 across the rectangle) of the object at PATH.
    engine::Color At(engine::GameObject* view, const char* path, float fx, float fy) {
        auto* rect = static_cast<engine::RectTransform*>(view->transform()->Find(path));
        auto c = rect->GetWorldCorners();
        glm::vec3 p = c[0] + (c[2] - c[0]) * glm::vec3(fx, fy, 0.5f);
        glm::vec3 s = camera->WorldToScreenPoint(p);
        return img.ColorAt(int(std::lround(s.x)), img.height - 1 - int(std::lround(s.y)));
    }
    static void ExpectNear(engine::Color got, engine::Color want, const char* what) {
        SCOPED_TRACE(what);
        EXPECT_NEAR(got.r, want.r, 0.03f);
        EXPECT_NEAR(got.g, want.g, 0.03f);
        EXPECT_NEAR(got.b, want.b, 0.03f);
    }
    static void ExpectTextsFit(engine::GameObject* view) {
        for (auto* text : view->GetComponentsInChildren<engine::Text>()) {
            SCOPED_TRACE(text->gameObject()->name + ": " + text->text());
            EXPECT_FALSE(text->overflowing());
            EXPECT_GE(text->resolvedFontSize(), 28);
        }
    }
    void Snap(const std::string& file) {
        t.RunFrames(3);
        img = engine::RenderSystem::Find()->ReadPixels();
        std::filesystem::create_directories(windowtest::ArtifactPath(""));
        ASSERT_TRUE(engine::SavePng(img, windowtest::ArtifactPath(file)));
    }

    const engine::Camera* camera = nullptr;
    engine::RgbaImage img;
};

TEST_F(DefaultInfoOutScreen, TheViewInTheMiddleOfAnUpdateAndWithTheErrorBoxOverIt) {
    OPEN_WINDOW_OR_SKIP(backend, 1080, 1920);
    auto* render = engine::RenderSystem::Find();
    ASSERT_TRUE(render);
    glm::ivec2 size = render->drawableSize();
    engine::Screen::SetResolution(size.x, size.y);
    LoadBootUi();
    StartServices();
    camera = ormek::ViewManagerModule::Instance()->HightUICamera();
    ReleaseV2();
    ASSERT_TRUE(server.Start(www));
    server.Hold("/Android/" + kChangedId);

    auto* m = StartManager(server.Url());
    auto* view = dynamic_cast<ormek::VersionManageDefaultInfoOutComp*>(m->InfoOutComp.get());
    ASSERT_TRUE(view);
    auto outcome = Check(m);
    // The added bundle is in, the changed one half received.
    ASSERT_TRUE(ormektest::TickUntil(t, [&] {
        return view->Progress2->gameObject()->activeSelf() && view->Progress2->value() > 0.3f &&
               view->Describe1->text().find(kChangedId) != std::string::npos;
    }));
    engine::GameObject* go = view->UIGameobject.get();
    Snap("version_manager_update.png");
    ExpectTextsFit(go);
    float whole = view->Progress1->value(), file = view->Progress2->value();
    EXPECT_GT(whole, 0.05f);
    EXPECT_LT(whole, 0.95f);
    const engine::Color gold(1, 0.714f, 0.153f, 1), blue(0.227f, 0.482f, 0.835f, 1),
        track(0.043f, 0.071f, 0.125f, 1);
    ExpectNear(At(go, "Progress1", whole * 0.5f, 0.5f), gold, "overall bar, done part");
    ExpectNear(At(go, "Progress1", (whole + 1) * 0.5f, 0.5f), track, "overall bar, rest");
    ExpectNear(At(go, "Progress2", file * 0.5f, 0.5f), blue, "file bar, done part");
    ExpectNear(At(go, "Progress2", (file + 1) * 0.5f, 0.5f), track, "file bar, rest");
    EXPECT_EQ(view->Describe2->text(), std::to_string(int(file * 100)) + "%");

    // The server goes down in the middle of the file: the error box over the view.
    int port = server.port();
    server.Stop();
    ASSERT_TRUE(ormektest::TickUntil(t, [&] { return outcome->completed || BoxShown(); }));
    ASSERT_TRUE(BoxShown());
    EXPECT_EQ(BoxText(), "资源下载异常!");
    EXPECT_TRUE(go->activeSelf());
    Snap("version_manager_error.png");
    ExpectTextsFit(common->MessageBoxComp->UIGameobject.get());
    ExpectNear(At(common->MessageBoxComp->UIGameobject.get(), "Butts/ConfirmButt", 0.05f, 0.5f),
               gold, "confirm button");

    ASSERT_TRUE(server.Start(www, port));
    common->MessageBoxComp->ConfirmButtClick();
    ASSERT_TRUE(ormektest::TickUntil(t, [&] { return outcome->completed || BoxShown(); }));
    EXPECT_TRUE(outcome->completed);
    EXPECT_FALSE(go->activeSelf());
}

} // namespace
