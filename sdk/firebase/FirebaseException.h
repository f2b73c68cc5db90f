#pragma once
// The exception that faults the tasks of the cloud SDK. ErrorCode() is one of the SDK's error
// enumerations (firebase::auth::AuthError for authentication, firebase::database::Error for the
// database), read as an integer.
#include <exception>
#include <stdexcept>
#include <string>
#include <vector>

namespace firebase {

class FirebaseException : public std::runtime_error {
public:
    FirebaseException(int errorCode, const std::string& message)
        : std::runtime_error(message), errorCode_(errorCode) {}
    int ErrorCode() const { return errorCode_; }

private:
    int errorCode_;
};

// Every FirebaseException in ERROR and its nested causes (std::nested_exception), outermost
// first; empty when there is none.
std::vector<FirebaseException> FirebaseExceptionsIn(std::exception_ptr error);

} // namespace firebase
