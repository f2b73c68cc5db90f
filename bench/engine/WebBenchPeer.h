#pragma once
// The local HTTP peer the web benchmarks download from, and the size they download.
#include <cstddef>
#include <cstdlib>

#include "tests/engine/net/PeerProcess.h"

namespace benchpeer {

// TUOLUO_BENCH_DOWNLOAD_MB (default 4, so the smoke run stays quick), in bytes.
inline size_t DownloadBytes() {
    const char* mb = std::getenv("TUOLUO_BENCH_DOWNLOAD_MB");
    long n = mb ? std::atol(mb) : 0;
    return size_t(n > 0 ? n : 4) << 20;
}

// Started on first use and kept for the whole run; nullptr when it cannot start.
inline engine::testing::PeerProcess* Peer() {
    static engine::testing::PeerProcess peer;
    static bool started = engine::testing::StartWebPeer(peer, TUOLUO_SOURCE_DIR);
    return started ? &peer : nullptr;
}

} // namespace benchpeer
