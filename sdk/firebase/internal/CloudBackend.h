#pragma once
// The backend behind the cloud SDK: accounts, the database and the identity service, spoken in
// the shape of the REST interface (account answers carry idToken, refreshToken, localId,
// expiresIn; failures carry an HTTP status and an error name such as "EMAIL_EXISTS"). Every
// call blocks and runs on an SDK thread, never on the main thread.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

#include "sdk/firebase/FirebaseApp.h"

namespace firebase::internal {

// A refused or failed call: STATUS is the HTTP status (0 when the backend could not be
// reached), NAME the error name ("INVALID_PASSWORD", "PERMISSION_DENIED", "NETWORK_ERROR").
class BackendFailure : public std::runtime_error {
public:
    BackendFailure(int status, std::string name)
        : std::runtime_error(name), status_(status), name_(std::move(name)) {}
    int Status() const { return status_; }
    const std::string& Name() const { return name_; }
    // The name without the detail that may follow " : " ("WEAK_PASSWORD : ...").
    std::string Code() const;

private:
    int status_;
    std::string name_;
};

struct DatabaseQuery {
    std::string path; // no leading or trailing slash
    std::string orderBy;
    std::optional<uint32_t> limitToLast;
};

// A live subscription to changes below a path; ends when destroyed.
class ChangeStream {
public:
    virtual ~ChangeStream() = default;
};

class CloudBackend {
public:
    virtual ~CloudBackend() = default;

    virtual nlohmann::json SignUp(const std::string& email, const std::string& password) = 0;
    virtual nlohmann::json SignInWithPassword(const std::string& email,
                                              const std::string& password) = 0;
    virtual nlohmann::json SignInAnonymously() = 0;
    virtual nlohmann::json SignInWithIdp(const std::string& googleIdToken) = 0;
    virtual nlohmann::json UpdateProfile(const std::string& idToken, const std::string& displayName,
                                         const std::string& photoUrl) = 0;
    // Answers id_token, refresh_token, user_id, expires_in (the token endpoint's names).
    virtual nlohmann::json Refresh(const std::string& refreshToken) = 0;

    // The value at the query's path (null when absent), children filtered by the query.
    virtual nlohmann::json DatabaseGet(const std::string& idToken, const DatabaseQuery& query) = 0;
    virtual void DatabasePatch(const std::string& idToken, const std::string& path,
                               const nlohmann::json& children) = 0;
    // Calls ON_CHANGE (on some SDK thread) whenever something at or below PATH may have changed,
    // and ON_FAILURE when the subscription is refused or lost for good. ID_TOKEN gives the
    // current token each time the stream (re)connects. Throws BackendFailure when refused at once.
    virtual std::unique_ptr<ChangeStream>
    Listen(std::function<std::string()> idToken, const std::string& path,
           std::function<void()> onChange,
           std::function<void(const BackendFailure&)> onFailure) = 0;

    // A Google-style identity token for the account, issued for AUDIENCE.
    virtual std::string IssueGoogleIdToken(const std::string& email, const std::string& displayName,
                                           const std::string& audience) = 0;
    // Sends one analytics batch; answers {"accepted": n}.
    virtual nlohmann::json UploadAnalytics(const nlohmann::json& body,
                                           const std::string& idToken) = 0;
};

// The backend for OPTIONS: one per cloud URL, or one per local folder. Never destroyed.
std::shared_ptr<CloudBackend> BackendFor(const AppOptions& options);

// The folder of the local store and the analytics log for OPTIONS.
std::string DataFolderFor(const AppOptions& options);

} // namespace firebase::internal
