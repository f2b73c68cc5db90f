#pragma once
// One upload request: POST <cloud>/v1/analytics:upload with {"installId", "source": "umeng",
// "events": [...]}, answered {"accepted": n}. Blocking; the analytics worker calls it.
#include <string>
#include <vector>

namespace umeng::detail {

struct UploadResult {
    int status = 0;    // HTTP status, 0 when no answer came
    int accepted = -1; // from the answer, -1 when it had none
    std::string error; // what went wrong, for the log
};

// "http://host:port/" + "v1/analytics:upload", with or without the trailing slash.
std::string UploadUrl(const std::string& cloudUrl);
// EVENTS are JSON texts (the log's lines).
UploadResult PostEvents(const std::string& cloudUrl, const std::string& installId,
                        const std::vector<std::string>& events);

} // namespace umeng::detail
