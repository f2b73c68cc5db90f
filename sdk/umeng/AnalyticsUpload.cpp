/*
 * Builds one JSON request from the log's lines, sends it with libcurl and turns the outcome into
 * an UploadResult. Transport failures, HTTP errors and unusable answers all come back as an error
 * text, with the status telling them apart; whether to retry is left to the caller.
 */
#include "sdk/umeng/AnalyticsUpload.h"

#include <curl/curl.h>

#include <nlohmann/json.hpp>

namespace umeng::detail {

namespace {
// The data has no terminating zero, so the length is passed on; returning less than was given
// would make libcurl abort the transfer.
size_t Collect(char* data, size_t size, size_t count, void* out) {
    static_cast<std::string*>(out)->append(data, size * count);
    return size * count;
}
} // namespace

std::string UploadUrl(const std::string& cloudUrl) {
    std::string base = cloudUrl;
    if (!base.empty() && base.back() != '/') base += '/';
    return base + "v1/analytics:upload";
}

UploadResult PostEvents(const std::string& cloudUrl, const std::string& installId,
                        const std::vector<std::string>& events) {
    UploadResult result;
    nlohmann::ordered_json body = {{"installId", installId}, {"source", "umeng"}};
    body["events"] = nlohmann::json::array();
    for (auto& e : events)
        body["events"].push_back(nlohmann::ordered_json::parse(e));
    std::string text = body.dump();

    CURL* curl = curl_easy_init();
    if (!curl) {
        result.error = "the HTTP client could not start";
        return result;
    }
    std::string url = UploadUrl(cloudUrl);
    std::string answer;
    curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/json");
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    // libcurl keeps only the pointer, so the text must live until the transfer ends; the explicit
    // size below spares it from measuring the string.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, text.c_str());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(text.size()));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &answer);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 5L);
    // Covers the whole transfer, connecting included, and so bounds how long one request can hold
    // the calling thread.
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 15L);
    // Keeps libcurl from using signals for timeouts, which do not mix with threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    CURLcode code = curl_easy_perform(curl);
    long status = 0;
    if (code == CURLE_OK) curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    if (code != CURLE_OK) {
        result.error = url + ": " + curl_easy_strerror(code);
        return result;
    }
    result.status = int(status);
    // Parsing without exceptions yields a discarded value on bad input, which fails the is_object
    // checks below.
    auto j = nlohmann::json::parse(answer, nullptr, false);
    if (status == 200) {
        // Without an integer count, accepted stays -1 although the status is 200, so callers must
        // check both.
        if (j.is_object() && j.contains("accepted") && j["accepted"].is_number_integer())
            result.accepted = j["accepted"].get<int>();
        else
            result.error = url + ": the answer has no \"accepted\" count";
    } else {
        std::string message = "HTTP " + std::to_string(status);
        if (j.is_object() && j.contains("error") && j["error"].is_object() &&
            j["error"].contains("message") && j["error"]["message"].is_string())
            message += " " + j["error"]["message"].get<std::string>();
        result.error = url + ": " + message;
    }
    return result;
}

} // namespace umeng::detail
