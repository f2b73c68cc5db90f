// The common dialogs drawn for real: the message box and a tip over the application's loading
// view, in each of the eight languages. Each picture goes to test-artifacts/ for a person to
// look at; the test checks what a person would: every text fits its box at a readable size,
// and the box, its buttons and the tip are drawn over the loading view.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "engine/core/SceneManager.h"
#include "engine/core/Screen.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "ormek/Modules/CommonModule/CommonModule.h"
#include "ormek/Modules/LanguageModule/LanguageModule.h"
#include "ormek/Modules/ResourceModule/ResLoadViewComp.h"
#include "tests/engine/backend/WindowTestSupport.h"
#include "tests/ormek/Modules/ViewManagerModule/ViewTestSupport.h"

using ormek::LanguageType;

namespace {

struct Probe {
    glm::ivec2 pixel;
    engine::Color color;
};

class CommonDialogsScreen : public viewtest::UiStage {
protected:
    // The pixel of the image at the point FX, FY (0..1 across the rectangle) of RECT.
    static glm::ivec2 PixelIn(const engine::RectTransform* rect, float fx, float fy,
                              const engine::Camera* camera, const engine::RgbaImage& img) {
        auto c = rect->GetWorldCorners();
        glm::vec3 p = c[0] + (c[2] - c[0]) * glm::vec3(fx, fy, 0.5f);
        glm::vec3 s = camera->WorldToScreenPoint(p);
        return {int(std::lround(s.x)), img.height - 1 - int(std::lround(s.y))};
    }
    static engine::RectTransform* Rect(engine::GameObject* view, const char* path) {
        return static_cast<engine::RectTransform*>(view->transform()->Find(path));
    }
    // Every text of VIEW fits its rectangle at 28 px or more of the 1080 x 1920 layout.
    static void ExpectTextsFit(engine::GameObject* view) {
        for (auto* text : view->GetComponentsInChildren<engine::Text>()) {
            SCOPED_TRACE(text->gameObject()->name + ": " + text->text());
            EXPECT_FALSE(text->overflowing());
            EXPECT_GE(text->resolvedFontSize(), 28);
        }
    }
    static void ExpectNear(engine::Color got, engine::Color want, const char* what) {
        SCOPED_TRACE(what);
        EXPECT_NEAR(got.r, want.r, 0.03f);
        EXPECT_NEAR(got.g, want.g, 0.03f);
        EXPECT_NEAR(got.b, want.b, 0.03f);
    }
};

TEST_F(CommonDialogsScreen, TheBoxAndATipOverTheLoadingViewInEveryLanguage) {
    OPEN_WINDOW_OR_SKIP(backend, 1080, 1920);
    auto* render = engine::RenderSystem::Find();
    ASSERT_TRUE(render);
    glm::ivec2 size = render->drawableSize();
    engine::Screen::SetResolution(size.x, size.y);

    // The boot scene's UI (without its entry object), then the modules in start-up order.
    auto scene = nlohmann::json::parse(
        viewtest::Slurp(std::string(TUOLUO_SOURCE_DIR) + "/content/App/Boot.scene.json"));
    auto& objects = scene["objects"];
    for (auto it = objects.begin(); it != objects.end();)
        it = (*it)["name"] == "Main" ? objects.erase(it) : it + 1;
    engine::SceneManager::RegisterScene("bootui", scene.dump(), "Boot.scene.json");
    engine::SceneManager::LoadScene("bootui");
    t.Tick();
    auto* views = StartViews();
    LanguageType language = LanguageType::EN;
    auto loading = std::make_shared<ormek::ResLoadViewComp>([&] { return language; });
    BuildArchive();
    auto* root = ormek::Manager_ManagerModel::Instance();
    ASSERT_TRUE(RunUntilStarted(root->StartModule<ormek::ResourceModule>(
        nullptr, {std::shared_ptr<ormek::ILoadViewComp>(loading)})));
    auto* languages = root->StartModule<ormek::LanguageModule>(nullptr, {LanguageType::EN});
    auto* common = root->StartModule<ormek::CommonModule>();
    ASSERT_TRUE(RunUntilStarted(languages));
    ASSERT_TRUE(RunUntilStarted(common));
    loading->UpdateProgress(0.6f, "");

    const engine::Camera* camera = views->HightUICamera();
    engine::GameObject* box = common->MessageBoxComp->UIGameobject.get();
    engine::GameObject* bootView = loading->UIGameobject.get();
    std::filesystem::create_directories(windowtest::ArtifactPath(""));
    const std::pair<LanguageType, const char*> all[] = {
        {LanguageType::ZH, "ZH"}, {LanguageType::EN, "EN"}, {LanguageType::ES, "ES"},
        {LanguageType::HI, "HI"}, {LanguageType::ID, "ID"}, {LanguageType::VI, "VI"},
        {LanguageType::RU, "RU"}, {LanguageType::JA, "JA"}};
    for (auto [lang, name] : all) {
        SCOPED_TRACE(name);
        language = lang;
        languages->ChanageLanguage(lang);
        loading->Show();
        common->ShowBox(languages->GetStatement("Adv no load"));
        common->ShowTips(languages->GetStatement("Gold inadequate"), 5);
        t.RunFrames(3);
        engine::RgbaImage img = render->ReadPixels();
        ASSERT_TRUE(engine::SavePng(
            img, windowtest::ArtifactPath(std::string("common_dialogs_") + name + ".png")));

        ExpectTextsFit(box);
        ExpectTextsFit(bootView);
        for (auto& tip : common->TipsViewComp->UIGameobject->children())
            if (!tip->IsDestroyPending()) ExpectTextsFit(tip.get());

        // Drawn over the loading view: the buttons in their colours, the tip in its own
        // colour although the box's shade lies between, and the loading bar dimmed by it.
        auto at = [&](engine::GameObject* view, const char* path, float fx, float fy) {
            glm::ivec2 p = PixelIn(Rect(view, path), fx, fy, camera, img);
            return img.ColorAt(p.x, p.y);
        };
        ExpectNear(at(box, "Butts/ConfirmButt", 0.05f, 0.5f), engine::Color(1, 0.714f, 0.153f, 1),
                   "confirm button");
        ExpectNear(at(box, "Butts/CancelButt", 0.05f, 0.5f),
                   engine::Color(0.227f, 0.482f, 0.835f, 1), "cancel button");
        engine::GameObject* tip = common->TipsViewComp->UIGameobject->children().back().get();
        ExpectNear(at(tip, "bg", 0.01f, 0.5f), engine::Color(0.141f, 0.224f, 0.369f, 1), "tip");
        engine::Color bar = at(bootView, "Progress", 0.1f, 0.5f);
        EXPECT_GT(bar.r, bar.b + 0.1f) << "the loading bar shows through the shade";
        EXPECT_LT(bar.r, 0.6f) << "and is dimmed by it";
    }
}

} // namespace
