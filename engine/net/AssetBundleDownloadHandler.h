#pragma once
// Downloads a bundle file whole into memory, checks it against an expected CRC-32 and hands it
// to the bundle loader of the asset part. The loader is given by that part, so this file does
// not need to know the bundle type.
#include <cstdint>

#include "engine/net/DecodeDownloadHandler.h"

namespace engine {

// CRC-32 (the zip/PNG polynomial) of the bytes.
uint32_t Crc32(std::span<const uint8_t> bytes);

template <class Bundle> class AssetBundleDownloadHandler : public DecodeDownloadHandler<Bundle> {
public:
    static constexpr uint32_t kNoCrcCheck = 0;
    using Loader = typename DecodeDownloadHandler<Bundle>::Decoder;

    // expectedCrc kNoCrcCheck skips the check. Bundle loaders usually build engine objects,
    // so the load runs on the main thread unless told otherwise.
    AssetBundleDownloadHandler(Loader loader, uint32_t expectedCrc = kNoCrcCheck,
                               DecodeOn where = DecodeOn::MainThread)
        : DecodeDownloadHandler<Bundle>(Checked(std::move(loader), expectedCrc), where) {}

    std::shared_ptr<Bundle> assetBundle() const { return this->result(); }

private:
    static Loader Checked(Loader loader, uint32_t expectedCrc) {
        return [loader = std::move(loader), expectedCrc](std::vector<uint8_t> bytes,
                                                         std::string& error) {
            if (expectedCrc != kNoCrcCheck) {
                uint32_t crc = Crc32(bytes);
                if (crc != expectedCrc) {
                    error = "bundle CRC mismatch: expected " + std::to_string(expectedCrc) +
                            ", got " + std::to_string(crc);
                    return std::shared_ptr<Bundle>();
                }
            }
            return loader(std::move(bytes), error);
        };
    }
};

} // namespace engine
