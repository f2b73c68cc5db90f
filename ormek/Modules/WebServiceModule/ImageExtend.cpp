#include "ormek/Modules/WebServiceModule/ImageExtend.h"

#include "engine/assets/Sprite.h"
#include "engine/core/Debug.h"
#include "engine/core/Object.h"
#include "engine/ui/Image.h"
#include "ormek/Modules/WebServiceModule/WebMediaRequests.h"

namespace ormek {
namespace {

// The image is held by a weak handle: the routine outlives frames in which it may go.
engine::Routine Download(engine::Ref<engine::Image> image, std::string url) {
    auto request = TextureRequest(url);
    AbortUnlessDone guard{request};
    request->Send();
    while (!request->isDone())
        co_yield nullptr;
    auto texture = TextureOf(*request);
    if (!texture) {
        engine::Debug::LogError("DownloadImage err" + request->error());
        co_return;
    }
    if (!image) co_return;
    engine::Rect whole(0, 0, float(texture->width()), float(texture->height()));
    image->SetSprite(engine::Sprite::Create(texture, whole, {0.0f, 0.0f}));
}

} // namespace

engine::Routine ImageExtend::DownloadImage(engine::Image* image, std::string url) {
    // Taken now: by the routine's first step a raw pointer could already dangle.
    return Download(engine::Ref<engine::Image>(image), std::move(url));
}

} // namespace ormek
