/*
 * Runs the coroutine that downloads a picture into a UI image against real local servers and
 * checks what the image shows afterwards. The fixture starts the routine module and the web
 * service on a test engine, then gives the image a placeholder sprite, so success shows as a
 * changed sprite pointer and failure as an unchanged one. Each test passes the coroutine to the
 * web module and ticks frames until a new sprite, a log line or the end of the task appears.
 */
#include "ormek/Modules/WebServiceModule/ImageExtend.h"

#include <gtest/gtest.h>

#include "engine/assets/Sprite.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/render/RgbaImage.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "ormek/Modules/CoroutineModule/CoroutineTask.h"
#include "ormek/Modules/WebServiceModule/WebServiceModule.h"
#include "tests/ormek/Modules/WebServiceModule/WebTestSupport.h"

using namespace ormek;
using namespace ormektest;

namespace {

class ImageExtendTest : public ServicePeerTest {
protected:
    void SetUp() override {
        ServicePeerTest::SetUp();
        web = StartWithRoutines<WebServiceModule>(t);
        ASSERT_NE(web, nullptr);
        auto* go = engine::GameObject::Create("HeadImage");
        go->AddComponent<engine::RectTransform>();
        image = go->AddComponent<engine::Image>();
        placeholder = engine::Sprite::Create(std::make_shared<engine::Texture2D>("p", 4, 4));
        image->SetSprite(placeholder);
    }

    // The error text the engine gives for URL.
    static std::string ErrorOf(const std::string& url) {
        // Drives the request without engine frames, so nothing is added to the test's log. The
        // loop ends only when the request does, so the URL must be one that answers or fails by
        // itself.
        auto request = engine::WebRequest::Get(url)->Send();
        while (!request->isDone()) {
            engine::WebRequestPump::Poll();
            engine::WebRequestPump::Wait(5);
        }
        return request->error();
    }

    engine::TestEngine t;
    WebServiceModule* web = nullptr;
    engine::Image* image = nullptr;
    std::shared_ptr<engine::Sprite> placeholder;
};

} // namespace

TEST_F(ImageExtendTest, ThePictureBecomesASpriteOfTheWholeTexturePivotedAtItsLowerLeft) {
    auto dir = ScratchDir();
    engine::RgbaImage picture(3, 2);
    // Alpha is filled with 200 as well, which is why the pixel check below expects four equal
    // bytes.
    std::fill(picture.pixels.begin(), picture.pixels.end(), uint8_t(200));
    ASSERT_TRUE(engine::SavePng(picture, (dir / "head.png").string()));
    engine::testing::PeerProcess files;
    ASSERT_TRUE(engine::testing::StartFileServer(files, dir.string()));

    web->StartCoroutine(ImageExtend::DownloadImage(image, files.Url("/head.png")));
    // A null sprite would also end this wait, so the next assertion rules it out.
    ASSERT_TRUE(TickUntil(t, [&] { return image->sprite() != placeholder; }));
    auto sprite = image->sprite();
    ASSERT_TRUE(sprite && sprite->texture);
    EXPECT_EQ(sprite->texture->width(), 3);
    EXPECT_EQ(sprite->texture->height(), 2);
    EXPECT_EQ(sprite->texture->GetPixel(2, 1), engine::Color::FromBytes(200, 200, 200, 200));
    EXPECT_EQ(sprite->rect.x, 0);
    EXPECT_EQ(sprite->rect.y, 0);
    EXPECT_EQ(sprite->rect.width, 3);
    EXPECT_EQ(sprite->rect.height, 2);
    EXPECT_EQ(sprite->pivot, glm::vec2(0, 0));
    EXPECT_EQ(t.log().Count(engine::LogLevel::Error), 0u);
}

TEST_F(ImageExtendTest, AFailureLogsTheErrorAndKeepsThePicture) {
    // The first URL is answered with an error status; the second never gets a connection. Clearing
    // the log each round keeps the count of one entry valid for both.
    for (const std::string& url : {Url("/status/404"), RefusedUrl("/head.png")}) {
        SCOPED_TRACE(url);
        t.log().Clear();
        web->StartCoroutine(ImageExtend::DownloadImage(image, url));
        ASSERT_TRUE(TickUntil(t, [&] { return t.log().Contains("DownloadImage err"); }));
        // Further frames give a second log line or a late sprite change the chance to show before
        // the checks.
        SettleNetwork(t);
        EXPECT_EQ(image->sprite(), placeholder);
        auto entries = t.log().Entries();
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0].level, engine::LogLevel::Error);
        if (url.find("/status/404") != std::string::npos)
            EXPECT_EQ(entries[0].text, "DownloadImage err" + ErrorOf(url));
        else
            EXPECT_GT(entries[0].text.size(), std::string("DownloadImage err").size());
    }
}

TEST_F(ImageExtendTest, AnImageDestroyedMeanwhileIsLeftAlone) {
    auto dir = ScratchDir();
    ASSERT_TRUE(engine::SavePng(engine::RgbaImage(2, 2), (dir / "head.png").string()));
    engine::testing::PeerProcess files;
    ASSERT_TRUE(engine::testing::StartFileServer(files, dir.string()));
    auto task = web->StartCoroutine(ImageExtend::DownloadImage(image, files.Url("/head.png")));
    // The file is valid and served, so only the lost image can disturb the routine. The fixture's
    // pointer is cleared because it would otherwise dangle.
    engine::Destroy(image->gameObject());
    image = nullptr;
    ASSERT_TRUE(TickUntil(t, [&] { return !task->Running(); }));
    EXPECT_EQ(t.log().Count(engine::LogLevel::Error), 0u);
}
