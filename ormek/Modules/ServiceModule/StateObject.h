#pragma once
// The state of one TCP connection attempt: its socket and the owner's two callbacks.
#include <atomic>
#include <functional>
#include <memory>

#include "ormek/Modules/ServiceModule/TcpSocket.h"

namespace ormek {

class StateObject {
public:
    using Callback = std::function<void(const std::shared_ptr<StateObject>&)>;

    // TIMEOUT: the socket's send time-out in milliseconds (applied when the socket opens).
    explicit StateObject(int timeout) : timeout(timeout) {}

    const int timeout;
    TcpSocket socket;
    // True while the owner wants notices about this connection. Read and cleared from any
    // thread.
    std::atomic<bool> IsUse{true};
    // Called when the connection is made (cBack) or ends or fails (dBack). Set before the
    // attempt starts; afterwards read and cleared on the socket thread only.
    Callback cBack;
    Callback dBack;

    // Clears both callbacks and IsUse. Socket thread only.
    void Dispose() {
        cBack = nullptr;
        dBack = nullptr;
        IsUse = false;
    }
};

} // namespace ormek
