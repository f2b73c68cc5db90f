#pragma once
// The authentication error codes (the SDK's names and values), carried by the FirebaseException
// that faults an authentication task.
#include <cstdint>
#include <string>

namespace firebase::auth {

enum class AuthError : int32_t {
    None = 0,
    Failure = 1,
    InvalidCredential = 4,
    UserDisabled = 5,
    OperationNotAllowed = 7,
    EmailAlreadyInUse = 8,
    InvalidEmail = 11,
    WrongPassword = 12,
    TooManyRequests = 13,
    UserNotFound = 14,
    InvalidUserToken = 17,
    UserTokenExpired = 18,
    NetworkRequestFailed = 19,
    WeakPassword = 23,
    NoSignedInUser = 24,
    MissingEmail = 37,
    MissingPassword = 38,
};

// "WrongPassword", "EmailAlreadyInUse"...; "Failure" for a value not listed above.
std::string AuthErrorName(AuthError error);
inline std::string AuthErrorName(int errorCode) {
    return AuthErrorName(static_cast<AuthError>(errorCode));
}

} // namespace firebase::auth
