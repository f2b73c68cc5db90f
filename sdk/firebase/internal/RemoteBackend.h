#pragma once
// The remote backend: a `tuoluo-cloud` server (or any server of the same REST shape) at a
// cloud URL, over HTTP(S).
#include <memory>

#include "sdk/firebase/internal/CloudBackend.h"

namespace firebase::internal {

std::shared_ptr<CloudBackend> MakeRemoteBackend(const AppOptions& options);

// True when URL is an http:// or https:// address with a host.
bool IsUsableCloudUrl(const std::string& url);

} // namespace firebase::internal
