#pragma once
// Blocking HTTP(S) requests over libcurl for the SDK's threads. Each thread keeps one
// connection cache, so repeated calls to one server reuse their connection.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace firebase::internal {

struct HttpResponse {
    long status = 0; // 0 when no answer came (the address, the network, a timeout)
    std::string body;
    std::string error; // why no answer came
};

HttpResponse HttpRequest(const std::string& method, const std::string& url,
                         const std::vector<std::string>& headers, const std::string& body,
                         long timeoutSeconds = 30);

// A GET whose answer is read as it arrives: ON_DATA gets each piece of a 200 answer; the
// transfer stops when ON_DATA returns false, when KEEPGOING returns false (asked about once a
// second) or when the server closes. The response's body holds the text of a non-200 answer.
HttpResponse HttpStream(const std::string& url, const std::vector<std::string>& headers,
                        const std::function<bool(std::string_view)>& onData,
                        const std::function<bool()>& keepGoing);

std::string UrlEncode(std::string_view text);

} // namespace firebase::internal
