#pragma once
// Drives every web request in flight. The engine calls Poll() once per frame on the main
// thread; it never waits for the network.
#include <cstddef>
#include <memory>

namespace engine {

class WebRequest;

class WebRequestPump {
public:
    // Moves every transfer on as far as it can without waiting, and completes the requests
    // that have finished (their callbacks run from here).
    static void Poll();
    // Sleeps until a transfer has something to do, at most timeoutMs. For tools, tests and
    // benchmarks that have no frame to keep; never call it from a frame.
    static void Wait(int timeoutMs);
    // Requests sent and not yet completed.
    static size_t InFlight();
    // Aborts every request in flight (at shutdown).
    static void AbortAll();
    // How many body bytes the requests in flight may take in during one poll, shared evenly
    // among them (each gets at least 64 KiB, and one request alone all of it), so that fast
    // downloads cost the frame a bounded time and memory (default 2 MiB: 120 MB/s at 60
    // frames a second).
    static void SetBytesPerPoll(size_t bytes);
    static size_t BytesPerPoll();
    // How long one poll may spend taking in body bytes (default 0.5 ms): past it every transfer
    // that has had a piece in this poll waits for the next, so the poll stays within the
    // frame's budget however fast the bytes arrive.
    static void SetTimePerPoll(double milliseconds);
    static double TimePerPoll();

private:
    friend class WebRequest;
    friend struct CurlTransfer;
    // True once the current poll has used up its time.
    static bool PollTimeUp();
    static void Start(std::shared_ptr<WebRequest> request);
    static void Abort(WebRequest& request);
};

} // namespace engine
