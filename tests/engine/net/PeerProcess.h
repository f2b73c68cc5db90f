#pragma once
// Runs a peer program (a local HTTP server) for the web request tests and benchmark: starts
// it, reads the port it reports on its first output line, and kills it when done. The child
// also dies with this process, so a crashed test leaves nothing behind.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace engine::testing {

class PeerProcess {
public:
    PeerProcess() = default;
    PeerProcess(const PeerProcess&) = delete;
    PeerProcess& operator=(const PeerProcess&) = delete;
    ~PeerProcess() { Stop(); }

    // Starts argv and waits (at most `limitSeconds`) for a line from which `parsePort` reads a
    // port (0 when the line does not say it). False when the peer fails to come up.
    bool Start(const std::vector<std::string>& argv,
               std::function<int(const std::string&)> parsePort, double limitSeconds = 15) {
        int out[2];
        if (pipe(out) != 0) return false;
        pid_ = fork();
        if (pid_ < 0) return false;
        if (pid_ == 0) {
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            dup2(out[1], STDOUT_FILENO);
            close(out[0]);
            close(out[1]);
            std::vector<char*> args;
            for (const auto& a : argv)
                args.push_back(const_cast<char*>(a.c_str()));
            args.push_back(nullptr);
            execvp(args[0], args.data());
            _exit(127);
        }
        close(out[1]);
        stdout_ = out[0];
        auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(int(limitSeconds * 1000));
        std::string line;
        while (std::chrono::steady_clock::now() < deadline) {
            pollfd p{stdout_, POLLIN, 0};
            if (poll(&p, 1, 100) <= 0) continue;
            char c;
            ssize_t n = read(stdout_, &c, 1);
            if (n <= 0) return false; // the peer exited
            if (c != '\n') {
                line += c;
                continue;
            }
            port_ = parsePort(line);
            if (port_ > 0) return true;
            line.clear();
        }
        return false;
    }

    void Stop() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
            pid_ = -1;
        }
        if (stdout_ >= 0) {
            close(stdout_);
            stdout_ = -1;
        }
    }

    int port() const { return port_; }
    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }

private:
    pid_t pid_ = -1;
    int stdout_ = -1;
    int port_ = 0;
};

// The test server of tests/engine/net/web_peer.py.
inline bool StartWebPeer(PeerProcess& peer, const std::string& sourceDir) {
    return peer.Start({"python3", "-u", sourceDir + "/tests/engine/net/web_peer.py"},
                      [](const std::string& line) {
                          return line.rfind("PORT ", 0) == 0 ? std::atoi(line.c_str() + 5) : 0;
                      });
}

// Python's own file server on DIRECTORY.
inline bool StartFileServer(PeerProcess& peer, const std::string& directory) {
    return peer.Start({"python3", "-u", "-m", "http.server", "--bind", "127.0.0.1", "--directory",
                       directory, "0"},
                      [](const std::string& line) {
                          // "Serving HTTP on 127.0.0.1 port 40655 (http://127.0.0.1:40655/) ..."
                          auto at = line.find(" port ");
                          return at == std::string::npos ? 0 : std::atoi(line.c_str() + at + 6);
                      });
}

} // namespace engine::testing
