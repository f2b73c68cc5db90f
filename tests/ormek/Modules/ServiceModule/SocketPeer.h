#pragma once
// Runs peers/socket_peer.py as a child process and reads what it prints. Every read is bounded,
// and the destructor ends a peer that is still running.
#include <chrono>
#include <string>
#include <sys/types.h>

namespace ormek::testing {

class SocketPeer {
public:
    // MODE "tcp" or "udp"; STEPS the JSON array of the peer's steps.
    SocketPeer(const std::string& mode, const std::string& steps);
    ~SocketPeer();
    SocketPeer(const SocketPeer&) = delete;
    SocketPeer& operator=(const SocketPeer&) = delete;

    int Port() const { return port_; }
    // The next line the peer prints, without the newline; empty on time-out or end.
    std::string ReadLine(std::chrono::milliseconds limit = std::chrono::seconds(10));
    // Waits for the line starting with PREFIX and returns it ("" when none came).
    std::string WaitFor(const std::string& prefix);
    // Hex (lower case) of every byte the peer received, from its final "RECV" line.
    std::string Received() {
        const std::string line = WaitFor("RECV");
        return line.size() > 5 ? line.substr(5) : std::string();
    }

private:
    pid_t pid_ = -1;
    int out_ = -1;
    int port_ = 0;
    std::string pending_;
};

// A DefMessage packet as lower-case hex, for peer steps.
std::string PacketHex(unsigned mainId, unsigned subId, const std::string& payload,
                      unsigned check = 0x24);

} // namespace ormek::testing
