#pragma once
// The tuoluo-cloud HTTP server: binds, serves the account, database and analytics endpoints on
// a pool of request threads, and stops cleanly (requests in flight finish, streams end).
#include "tools/cloud/CloudConfig.h"
#include "tools/cloud/CloudStore.h"

#include <memory>

namespace cloud {

class CloudServer {
public:
    CloudServer(CloudConfig config, std::unique_ptr<CloudStore> store);
    ~CloudServer();
    CloudServer(const CloudServer&) = delete;
    CloudServer& operator=(const CloudServer&) = delete;

    // Binds config.bind:config.port (0 = a free port) and listens; returns the port, or -1.
    int Bind();
    // Serves until Stop; returns once every request thread has finished.
    void Run();
    // Safe from any thread.
    void Stop();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace cloud
