#pragma once
// Runs a peer script (peers/socket_peer.py by default) as a child process, hands it its steps
// on stdin, and reads what it prints. Every read is bounded, and the destructor ends a peer
// that is still running.
#include <chrono>
#include <initializer_list>
#include <string>
#include <sys/types.h>
#include <vector>

namespace ormek::testing {

class SocketPeer {
public:
    // MODE "tcp" or "udp"; STEPS the JSON array of the peer's steps.
    SocketPeer(const std::string& mode, const std::string& steps);
    // Another peer script (SCRIPT below the source tree, with ARGS) that prints "PORT <n>"
    // first, like socket_peer.py.
    SocketPeer(const std::string& script, const std::vector<std::string>& args,
               const std::string& steps);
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

// The peer's script: a JSON array of steps.
inline std::string Steps(std::initializer_list<std::string> steps) {
    std::string json = "[";
    for (const auto& s : steps)
        json += (json.size() > 1 ? "," : "") + s;
    return json + "]";
}
// Send these bytes (hex).
inline std::string Send(const std::string& hex) {
    return "[\"send\",\"" + hex + "\"]";
}
// Wait until N bytes have arrived.
inline std::string Wait(size_t bytes) {
    return "[\"wait\"," + std::to_string(bytes) + "]";
}
inline const std::string kEof = "[\"eof\"]";       // shut the sending side
inline const std::string kClose = "[\"close\"]";   // close the connection
inline const std::string kAccept = "[\"accept\"]"; // take the next connection

} // namespace ormek::testing
