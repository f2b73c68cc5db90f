#pragma once
// The framework's HTTP client. Every operation returns at once and runs one request in its own
// routine on this module's scheduler; the callback runs on the main thread on a later frame,
// exactly once (GetAudioClip: only on success). Nothing is retried. Any number of requests may
// be in flight; they complete in the order the network finishes them.
//
//   WebServiceModule::Instance()->Get(url, [](engine::WebRequest& request) {
//       if (request.succeeded()) Use(request.text());
//       else engine::Debug::LogWarning(request.error());
//   });
//
// A request is only valid inside its callback: it is released as soon as the callback returns.
// Stopping the module's routines aborts the requests still in flight without calling back.
#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/assets/AssetBundle.h"
#include "engine/assets/AudioClip.h"
#include "engine/assets/Texture2D.h"
#include "engine/core/Routine.h"
#include "engine/net/AudioDecoder.h"
#include "engine/net/MultipartFormSection.h"
#include "engine/net/WebRequest.h"
#include "ormek/ManagerContorBase.h"
#include "ormek/data/EnumNames.h"

namespace ormek {

enum class HttpMethod : int32_t { Get = 0, Post = 1 };
ORMEK_ENUM_NAMES(HttpMethod, Get, Post)

// A callback given reply data by key.
using MsgRequestBack = std::function<void(const std::unordered_map<std::string, std::any>&)>;

class WebServiceModule : public ManagerContorBase<WebServiceModule> {
public:
    using RequestBack = std::function<void(engine::WebRequest&)>;
    using TextureBack = std::function<void(std::shared_ptr<engine::Texture2D>)>;
    using AssetBundleBack = std::function<void(std::shared_ptr<engine::AssetBundle>)>;
    using AudioClipBack = std::function<void(std::shared_ptr<engine::AudioClip>)>;
    using UploadBack = std::function<void(bool)>;

    // The checksum GetAssetBundle asks for: all bits set, which checks nothing.
    static constexpr uint32_t kAnyBundleChecksum = 4294967295u;

    using ManagerContorBase<WebServiceModule>::Load;
    // Adds the routine component, then loads as every module does (so it needs a running
    // CoroutineModule).
    void Load(const Args& agr) override;

    // True when some network interface other than loopback is up with an address.
    bool DetectNetwork() const;

    // GET; the finished request, success or failure.
    void Get(const std::string& url, RequestBack actionResult);
    // POST of a multipart/form-data body; the finished request.
    void Post(const std::string& serverURL, std::vector<engine::MultipartFormSection> lstformData,
              RequestBack actionResult);
    // POST of DATABYTE as "application/json;charset=utf-8"; the finished request.
    void Post(const std::string& serverURL, std::vector<uint8_t> databyte,
              RequestBack actionResult);
    // GET streamed into the file DOWNLOADFILEPATHANDNAME (its folder is made when missing); the
    // finished request. The file is replaced only by a complete download.
    void DownloadFile(const std::string& url, const std::string& downloadFilePathAndName,
                      RequestBack actionResult);
    // GET decoded as a PNG or JPEG picture; the texture, or null on any failure.
    void GetTexture(const std::string& url, TextureBack actionResult);
    // GET loaded as a bundle; the bundle, or null on any failure.
    void GetAssetBundle(const std::string& url, AssetBundleBack actionResult);
    // GET decoded as a sound of AUDIOTYPE; the clip on success, no call on failure.
    void GetAudioClip(const std::string& url, AudioClipBack actionResult,
                      engine::AudioEncoding audioType);
    // PUT of CONTENTBYTES to URL under CONTENTTYPE (no Content-Type header when empty); true
    // when the server took it (no network error, no error status).
    void UploadByPut(const std::string& url, std::vector<uint8_t> contentBytes,
                     UploadBack actionResult, const std::string& contentType = {});

private:
    // Sends REQUEST in a routine of this module and hands it to DELIVER once it is done.
    void Run(engine::WebRequestPtr request, std::function<void(engine::WebRequest&)> deliver);
};

} // namespace ormek
