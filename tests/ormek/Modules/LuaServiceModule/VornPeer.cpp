/*
 * Starts a Python script as a child process with its standard input and output on pipes, hands it
 * the whole step list, and then reads its output line by line. The constructor returns once the
 * child has printed its port or the wait has ended. WaitFor filters the lines that ReadLine
 * assembles, and the destructor kills and reaps the child.
 */
#include "tests/ormek/Modules/LuaServiceModule/VornPeer.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace ormektest {

VornPeer::VornPeer(const std::string& steps) {
    ::signal(SIGPIPE, SIG_IGN);
    // outFds carries the child's output to the test, inFds the steps to the child.
    int outFds[2], inFds[2];
    if (::pipe(outFds) != 0 || ::pipe(inFds) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, outFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, outFds[0]);
    posix_spawn_file_actions_adddup2(&actions, inFds[0], STDIN_FILENO);
    // If the child kept this write end, it would never see the end of its own input.
    posix_spawn_file_actions_addclose(&actions, inFds[1]);
    std::string script =
        std::string(TUOLUO_SOURCE_DIR) + "/tests/ormek/Modules/LuaServiceModule/peers/vorn_peer.py";
    std::vector<char*> argv{const_cast<char*>("python3"), script.data(), nullptr};
    // posix_spawnp returns an error number on failure. The -1 then makes the write loop and the
    // destructor skip the child.
    if (posix_spawnp(&pid_, "python3", &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(outFds[1]);
    ::close(inFds[0]);
    out_ = outFds[0];
    // A pipe may take only part of the data per call, so writing resumes at the first unsent byte.
    for (size_t done = 0; pid_ > 0 && done < steps.size();) {
        const ssize_t n = ::write(inFds[1], steps.data() + done, steps.size() - done);
        if (n <= 0) break;
        done += size_t(n);
    }
    ::close(inFds[1]);
    // The 5 skips "PORT ", so "PORT 4242" gives 4242.
    const std::string port = WaitFor("PORT ");
    if (!port.empty()) port_ = std::stoi(port.substr(5));
}

VornPeer::~VornPeer() {
    // The guard matters: kill with pid -1 would signal every process the user may signal.
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    if (out_ >= 0) ::close(out_);
}

std::string VornPeer::ReadLine(std::chrono::milliseconds limit) {
    // The deadline is fixed once, so output trickling in without a newline cannot extend the wait.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        // Buffered text comes first: after reading "A\nB\n" the next call returns B without
        // touching the pipe.
        const auto newline = pending_.find('\n');
        if (newline != std::string::npos) {
            std::string line = pending_.substr(0, newline);
            pending_.erase(0, newline + 1);
            return line;
        }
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

// Lines without the prefix are dropped for good, so waits must follow the order of the peer's
// output. An empty result means a timeout, the end of output or a blank line.
std::string VornPeer::WaitFor(const std::string& prefix) {
    for (;;) {
        const std::string line = ReadLine();
        if (line.empty()) return {};
        if (line.rfind(prefix, 0) == 0) return line;
    }
}

} // namespace ormektest
