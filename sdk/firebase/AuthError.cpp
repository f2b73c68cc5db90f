/*
 * Turns an error code into the name of its enumerator; the int overload in the header casts its
 * argument and ends up here too.
 */
#include "sdk/firebase/AuthError.h"

namespace firebase::auth {

std::string AuthErrorName(AuthError error) {
    // There is no default branch, so compilers that check enum switches can warn when a new code
    // has no name here.
    switch (error) {
    case AuthError::None:
        return "None";
    case AuthError::Failure:
        return "Failure";
    case AuthError::InvalidCredential:
        return "InvalidCredential";
    case AuthError::UserDisabled:
        return "UserDisabled";
    case AuthError::OperationNotAllowed:
        return "OperationNotAllowed";
    case AuthError::EmailAlreadyInUse:
        return "EmailAlreadyInUse";
    case AuthError::InvalidEmail:
        return "InvalidEmail";
    case AuthError::WrongPassword:
        return "WrongPassword";
    case AuthError::TooManyRequests:
        return "TooManyRequests";
    case AuthError::UserNotFound:
        return "UserNotFound";
    case AuthError::InvalidUserToken:
        return "InvalidUserToken";
    case AuthError::UserTokenExpired:
        return "UserTokenExpired";
    case AuthError::NetworkRequestFailed:
        return "NetworkRequestFailed";
    case AuthError::WeakPassword:
        return "WeakPassword";
    case AuthError::NoSignedInUser:
        return "NoSignedInUser";
    case AuthError::MissingEmail:
        return "MissingEmail";
    case AuthError::MissingPassword:
        return "MissingPassword";
    }
    // Codes may be cast from int, so values between the enumerators are possible: 9, for example,
    // matches no case and ends here.
    return "Failure";
}

} // namespace firebase::auth
