#pragma once
// A socket error raised to the caller, with the socket layer's error number.
#include <stdexcept>
#include <string>

namespace ormek {

class SocketException : public std::runtime_error {
public:
    // The socket is not connected.
    static constexpr int NotConnected = 10057;

    SocketException(int errorCode, const std::string& message)
        : std::runtime_error(message), ErrorCode(errorCode) {}

    static SocketException NotConnectedError() {
        return SocketException(NotConnected,
                               "A request to send or receive data was disallowed because the "
                               "socket is not connected");
    }

    int ErrorCode;
};

} // namespace ormek
