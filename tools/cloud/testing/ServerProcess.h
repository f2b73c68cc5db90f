#pragma once
// The real tuoluo-cloud binary as a child process on 127.0.0.1 and a port of its own choosing,
// for tests and benchmarks.
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

namespace cloud::testing {

struct ServerOptions {
    std::string dataDir;
    std::vector<std::pair<std::string, std::string>> env; // e.g. {"TUOLUO_CLOUD_THREADS", "8"}
    std::vector<std::string> args;                        // added after --port 0 --data DIR
};

class ServerProcess {
public:
    // Starts the server and waits for its "listening on" line; throws std::runtime_error
    // (with the server's log) when it does not come.
    explicit ServerProcess(ServerOptions options);
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    // "http://127.0.0.1:<port>"
    const std::string& url() const { return url_; }
    int port() const { return port_; }
    // SIGTERM, then waits; the exit status (-1 when it did not end by itself within 30 s).
    int Terminate();
    // SIGKILL, then waits.
    void Kill();
    // What the server wrote to standard error so far.
    std::string Log() const;

private:
    ServerOptions options_;
    pid_t pid_ = -1;
    int port_ = 0;
    std::string url_;
    std::string logFile_;
};

// A fresh folder under the system's temporary folder, removed by the destructor.
class TempDir {
public:
    explicit TempDir(const std::string& prefix = "tuoluo-cloud-");
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

} // namespace cloud::testing
