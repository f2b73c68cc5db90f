/*
 * Pairs each request builder with a body handler that turns the downloaded bytes into an asset,
 * and with a reader that fetches the result. The handler's type links the two: TextureOf finds
 * only what TextureRequest installed, and audio and bundles work the same way. The builders do not
 * send anything; the caller sends the request and reads the asset once it is done.
 */
#include "ormek/Modules/WebServiceModule/WebMediaRequests.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/net/AssetBundleDownloadHandler.h"
#include "engine/net/DecodeDownloadHandler.h"

namespace ormek {
namespace {

using TextureHandler = engine::DecodeDownloadHandler<engine::Texture2D>;
using ClipHandler = engine::DecodeDownloadHandler<engine::AudioClip>;
using BundleHandler = engine::AssetBundleDownloadHandler<engine::AssetBundle>;

// A name for an asset fetched from URL: its last path segment, without query or fragment.
std::string NameFromUrl(const std::string& url) {
    // Query and fragment are cut first so that a slash inside them is not taken for a path
    // separator: "pics/a.png?d=x/y" gives "a.png".
    std::string path = url.substr(0, url.find_first_of("?#"));
    // Trailing slashes would leave an empty last segment; "pics/a/" gives "a".
    while (!path.empty() && path.back() == '/')
        path.pop_back();
    auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The request's body handler as H, when the request was made with one.
template <class H> H* HandlerOf(const engine::WebRequest& request) {
    return request.downloadHandlerAs<H>();
}

} // namespace

std::shared_ptr<engine::Texture2D> TextureFromImage(const engine::DecodedImage& image,
                                                    std::string name) {
    if (image.width <= 0 || image.height <= 0) return nullptr;
    // Four bytes per pixel, widened to size_t before multiplying so that a large width does not
    // overflow int.
    const size_t row = size_t(image.width) * 4;
    // The row copies below rely on this exact size; a 2 x 3 picture must bring 24 bytes.
    if (image.rgba.size() != row * size_t(image.height)) return nullptr;
    auto texture = std::make_shared<engine::Texture2D>(std::move(name), image.width, image.height);
    std::vector<uint8_t> pixels(image.rgba.size());
    // Source row 0 lands in the last row: with height 3, rows 0, 1 and 2 go to 2, 1 and 0.
    for (int y = 0; y < image.height; ++y)
        std::memcpy(pixels.data() + size_t(image.height - 1 - y) * row,
                    image.rgba.data() + size_t(y) * row, row);
    texture->SetPixels(std::move(pixels));
    return texture;
}

std::shared_ptr<engine::AudioClip> ClipFromAudio(const engine::DecodedAudio& audio,
                                                 std::string name) {
    // Samples end up within -1 to 1, except that -32768 becomes about -1.00003.
    std::vector<float> samples(audio.samples.size());
    // 32767 (not 32768) is the scale the clip writes back with, so every sample but -32768
    // comes back unchanged.
    std::transform(audio.samples.begin(), audio.samples.end(), samples.begin(),
                   [](int16_t s) { return float(s) / 32767.0f; });
    return engine::AudioClip::FromSamples(std::move(name), samples, audio.channels,
                                          audio.sampleRate);
}

engine::WebRequestPtr TextureRequest(const std::string& url) {
    auto request = engine::WebRequest::Get(url);
    // The name is worked out now and captured by value, since the decoder runs after this function
    // has returned and must not refer to url. It may run on a worker thread, so it uses only its
    // captures and arguments.
    request->SetDownloadHandler(std::make_unique<TextureHandler>(
        [name = NameFromUrl(url)](std::vector<uint8_t> bytes, std::string& error) {
            auto image = engine::DecodeImage(bytes, error);
            return image ? TextureFromImage(*image, name) : nullptr;
        }));
    return request;
}

engine::WebRequestPtr AudioClipRequest(const std::string& url, engine::AudioEncoding audioType) {
    auto request = engine::WebRequest::Get(url);
    request->SetDownloadHandler(std::make_unique<ClipHandler>(
        [name = NameFromUrl(url), audioType](std::vector<uint8_t> bytes, std::string& error) {
            // The encoding is captured with the name; a sound that cannot be decoded yields
            // nullptr, and error is passed along for the decoder's reason.
            auto audio = engine::DecodeAudio(bytes, audioType, error);
            return audio ? ClipFromAudio(*audio, name) : nullptr;
        }));
    return request;
}

engine::WebRequestPtr AssetBundleRequest(const std::string& url, uint32_t expectedCrc) {
    // All bits set is how callers say "any file" as often as 0 is.
    if (expectedCrc == UINT32_MAX) expectedCrc = BundleHandler::kNoCrcCheck;
    auto request = engine::WebRequest::Get(url);
    request->SetDownloadHandler(std::make_unique<BundleHandler>(
        [origin = url](std::vector<uint8_t> bytes, std::string& error) {
            // The bytes are copied into a string for the loader, so a large bundle briefly takes
            // its size in memory twice.
            return engine::AssetBundle::LoadFromMemory(std::string(bytes.begin(), bytes.end()),
                                                       origin, &error);
        },
        expectedCrc));
    return request;
}

std::shared_ptr<engine::Texture2D> TextureOf(const engine::WebRequest& request) {
    auto* handler = HandlerOf<TextureHandler>(request);
    // A null handler means the request was built for another kind of asset. That case and a failed
    // request both give nullptr, so callers need a single test.
    return handler && request.succeeded() ? handler->result() : nullptr;
}

std::shared_ptr<engine::AudioClip> AudioClipOf(const engine::WebRequest& request) {
    auto* handler = HandlerOf<ClipHandler>(request);
    return handler && request.succeeded() ? handler->result() : nullptr;
}

std::shared_ptr<engine::AssetBundle> AssetBundleOf(const engine::WebRequest& request) {
    auto* handler = HandlerOf<BundleHandler>(request);
    // Bundles use a different handler class, which hands out its result through assetBundle().
    return handler && request.succeeded() ? handler->assetBundle() : nullptr;
}

} // namespace ormek
