#pragma once
// Web requests whose body becomes an engine asset: a texture, an audio clip or a bundle. The
// decoding runs on a worker thread (bundles on the main thread, since loading one registers
// its scenes), so a large picture never stalls a frame. After any failure the request's
// handler holds no result.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/assets/AssetBundle.h"
#include "engine/assets/AudioClip.h"
#include "engine/assets/Texture2D.h"
#include "engine/net/AudioDecoder.h"
#include "engine/net/ImageDecoder.h"
#include "engine/net/WebRequest.h"

namespace ormek {

// A texture of the decoded picture, rows turned bottom-up as textures keep them; readable
// (its pixels stay on the CPU).
std::shared_ptr<engine::Texture2D> TextureFromImage(const engine::DecodedImage& image,
                                                    std::string name);
// A clip holding the decoded samples.
std::shared_ptr<engine::AudioClip> ClipFromAudio(const engine::DecodedAudio& audio,
                                                 std::string name);

// A GET of URL decoded as a picture (PNG or JPEG); see TextureOf.
engine::WebRequestPtr TextureRequest(const std::string& url);
// A GET of URL decoded as a sound of the encoding AUDIOTYPE (Unknown takes any known one).
engine::WebRequestPtr AudioClipRequest(const std::string& url, engine::AudioEncoding audioType);
// A GET of URL loaded as a bundle. EXPECTEDCRC is a CRC-32 of the file to insist on; 0 and
// the all-bits-set value both mean no check.
engine::WebRequestPtr AssetBundleRequest(const std::string& url, uint32_t expectedCrc);

// Aborts a request that is still running when the routine waiting for it goes away (the
// routine was stopped), so that no transfer outlives the code that waits for it.
struct AbortUnlessDone {
    engine::WebRequestPtr request;
    ~AbortUnlessDone() {
        if (request && !request->isDone()) request->Abort();
    }
};

// The result of a finished request made above; null after any failure or for other requests.
std::shared_ptr<engine::Texture2D> TextureOf(const engine::WebRequest& request);
std::shared_ptr<engine::AudioClip> AudioClipOf(const engine::WebRequest& request);
std::shared_ptr<engine::AssetBundle> AssetBundleOf(const engine::WebRequest& request);

} // namespace ormek
