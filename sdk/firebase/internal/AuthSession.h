#pragma once
// The signed-in session of one app, shared by its authentication and database objects.
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "sdk/firebase/FirebaseAuth.h"
#include "sdk/firebase/internal/CloudBackend.h"

namespace firebase::auth {

struct FirebaseAuth::State {
    struct Session {
        std::string uid, email, displayName, photoUrl, provider;
        bool anonymous = false;
        std::string idToken, refreshToken;
        int64_t expiresAt = 0;
    };

    FirebaseApp* app = nullptr;
    mutable std::mutex mutex;
    std::optional<Session> session;

    std::shared_ptr<internal::CloudBackend> Backend() const;
    // The current id token, refreshed first when it is about to expire; "" when signed out.
    // Blocks: SDK threads only.
    std::string FreshIdToken();
};

} // namespace firebase::auth
