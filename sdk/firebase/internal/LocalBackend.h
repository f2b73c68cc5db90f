#pragma once
// The local backend: accounts, the database and the identity service in one SQLite file
// ("cloud.db") in the player's data folder, with the same answers, rules and error names as the
// server. Several apps of one process share it; other processes on the same file see each
// other's writes too (their listeners are told within a fraction of a second).
#include <memory>
#include <string>

#include "sdk/firebase/internal/CloudBackend.h"

namespace firebase::internal {

// The backend on FOLDER/cloud.db; Google identity tokens must be issued for WEBCLIENTID.
std::shared_ptr<CloudBackend> MakeLocalBackend(const std::string& folder,
                                               const std::string& webClientId);

} // namespace firebase::internal
