#pragma once
// A refusal answered as {"error": {"code": STATUS, "message": MESSAGE}}, with the message names
// the account REST interface uses (EMAIL_EXISTS, INVALID_ID_TOKEN, ...).
#include <chrono>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace cloud {

struct ApiError : std::runtime_error {
    ApiError(int status, std::string message)
        : std::runtime_error(message), status(status), message(std::move(message)) {}
    int status;
    std::string message;
};

std::string ErrorBody(int status, const std::string& message);

inline int64_t NowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

} // namespace cloud
