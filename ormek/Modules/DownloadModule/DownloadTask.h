#pragma once
// One file of a download queue: where to fetch it, where to write it and how big the asset
// list says it is. Sizes are in the asset list's unit, bytes / 1204 (what the resource build
// writes), so a file whose byte count matches the list ends at progress 1 exactly.
#include <cstdint>
#include <string>

namespace ormek {

// The asset list's size of BYTES: bytes / 1204 in single precision.
inline float DownloadSizeUnits(uint64_t bytes) {
    return float(bytes) / 1204.0f;
}

class DownloadTask {
public:
    std::string Id;       // the file's identity (a bundle id)
    std::string Url;      // address to fetch
    std::string FileName; // local path to write; its folder is made when the download starts
    float Szie = 0;       // expected size, in the asset list's unit
    float Progress = 0;   // this file's progress, 1 when all of Szie has arrived
    bool IsComp = false;  // finished

    DownloadTask() = default;
    DownloadTask(std::string _Id, std::string _Url, std::string _SavePath, float _Szie);

    // Progress = bytes in the list's unit / Szie (not finite when Szie is 0).
    void UpdateDownloadProgress(uint64_t DownloadBytes);
};

} // namespace ormek
