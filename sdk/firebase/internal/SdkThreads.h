#pragma once
// The SDK's own threads: blocking backend calls run here, so the main thread never waits, and
// task completions arrive here, as a vendor SDK delivers them.
#include <cstdint>
#include <functional>

namespace firebase::internal {

// Runs FN on one of the SDK's worker threads, in no particular order with other work.
void RunOnSdkThread(std::function<void()> fn);

// Seconds since the Unix epoch.
int64_t NowSeconds();

} // namespace firebase::internal
