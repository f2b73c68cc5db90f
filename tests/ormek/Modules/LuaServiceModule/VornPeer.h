#pragma once
// Runs peers/vorn_peer.py as a child process and reads what it prints. Every read is bounded,
// and the destructor ends a peer that is still running.
#include <chrono>
#include <string>
#include <sys/types.h>

namespace ormektest {

class VornPeer {
public:
    explicit VornPeer(const std::string& steps);
    ~VornPeer();
    VornPeer(const VornPeer&) = delete;
    VornPeer& operator=(const VornPeer&) = delete;

    int Port() const { return port_; }
    std::string ReadLine(std::chrono::milliseconds limit = std::chrono::seconds(10));
    // The next line starting with PREFIX ("" when none came).
    std::string WaitFor(const std::string& prefix);

private:
    pid_t pid_ = -1;
    int out_ = -1;
    int port_ = 0;
    std::string pending_;
};

} // namespace ormektest
