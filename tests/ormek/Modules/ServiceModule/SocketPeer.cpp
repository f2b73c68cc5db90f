/*
 * Runs a Python script as the remote end of a socket test and talks to it over two pipes. The
 * constructor spawns the script, writes the steps to its stdin and waits for the line that names
 * its port. From then on the script's stdout is read line by line, with bytes beyond the current
 * line kept for the next call. PacketHex builds the packets that go into those steps.
 */
#include "SocketPeer.h"

#include <cctype>
#include <cstdio>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "ormek/Modules/ServiceModule/DefMessage.h"
#include "ormek/Modules/ServiceModule/HexDump.h"

extern char** environ;

namespace ormek::testing {

SocketPeer::SocketPeer(const std::string& mode, const std::string& steps)
    : SocketPeer("tests/ormek/Modules/ServiceModule/peers/socket_peer.py", {mode}, steps) {}

SocketPeer::SocketPeer(const std::string& script, const std::vector<std::string>& args,
                       const std::string& steps) {
    ::signal(SIGPIPE, SIG_IGN); // a peer that died early must fail the test, not end it
    // Steps go through stdin: they can be longer than one command-line argument may be.
    int pipeFds[2], inFds[2];
    if (::pipe(pipeFds) != 0) return;
    if (::pipe(inFds) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    posix_spawn_file_actions_adddup2(&actions, inFds[0], STDIN_FILENO);
    // The child must not hold the write end of its own stdin, or it would not see the end of the
    // steps.
    posix_spawn_file_actions_addclose(&actions, inFds[1]);
    std::string path = std::string(TUOLUO_SOURCE_DIR) + "/" + script;
    std::vector<char*> argv{const_cast<char*>("python3"), path.data()};
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // -1 marks a failed start; the write loop and the destructor both check for it.
    if (posix_spawnp(&pid_, "python3", &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    ::close(inFds[0]);
    out_ = pipeFds[0];
    // Writing starts after the spawn because a pipe holds a limited amount: long steps need a
    // reader at the other end. A write may also take only part of the data, hence the loop.
    for (size_t done = 0; pid_ > 0 && done < steps.size();) {
        const ssize_t n = ::write(inFds[1], steps.data() + done, steps.size() - done);
        if (n <= 0) break;
        done += size_t(n);
    }
    ::close(inFds[1]);
    const std::string port = WaitFor("PORT ");
    // "PORT 40123" gives 40123. If the script ended or stayed silent, the line is empty and port_
    // keeps its initial value.
    if (!port.empty()) port_ = std::stoi(port.substr(5));
}

SocketPeer::~SocketPeer() {
    // The guard matters: kill with -1 would signal every process this user may signal. waitpid
    // then reaps the child so that no zombie remains.
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    if (out_ >= 0) ::close(out_);
}

// Returns an empty string on timeout, on end of output and on a read error, so callers cannot tell
// these from an empty line.
std::string SocketPeer::ReadLine(std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        const auto newline = pending_.find('\n');
        if (newline != std::string::npos) {
            std::string line = pending_.substr(0, newline);
            pending_.erase(0, newline + 1);
            return line;
        }
        // The time left is worked out anew in each round, so output arriving in small pieces does
        // not stretch the limit.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (out_ < 0 || left.count() <= 0) return {};
        pollfd p{out_, POLLIN, 0};
        if (::poll(&p, 1, int(left.count())) <= 0) return {};
        char buffer[4096];
        const ssize_t n = ::read(out_, buffer, sizeof buffer);
        if (n <= 0) return {};
        pending_.append(buffer, size_t(n));
    }
}

std::string SocketPeer::WaitFor(const std::string& prefix) {
    for (;;) {
        const std::string line = ReadLine();
        // Lines without the prefix are discarded, and an empty line ends the search. The time
        // limit applies to each line, not to the whole wait.
        if (line.empty()) return {};
        if (line.rfind(prefix, 0) == 0) return line;
    }
}

// Message 1, 2 with "ab" and check byte 0x24 gives "010002002409006162". The check byte is a
// parameter so that tests can send a wrong one.
std::string PacketHex(unsigned mainId, unsigned subId, const std::string& payload, unsigned check) {
    std::vector<uint8_t> bytes(DefMessage::headsize + payload.size());
    Head head;
    head.mainId = uint16_t(mainId);
    head.subId = uint16_t(subId);
    head.checkId = uint8_t(check);
    // The length covers head and payload and has 16 bits, so a payload above 65528 bytes would
    // wrap around.
    head.mmsglength = uint16_t(bytes.size());
    DefMessage::WriteHead(head, bytes.data());
    std::copy(payload.begin(), payload.end(), bytes.begin() + DefMessage::headsize);
    std::string hex = HexDump(bytes);
    std::erase(hex, '-');
    for (auto& c : hex)
        c = char(std::tolower(c));
    return hex;
}

} // namespace ormek::testing
