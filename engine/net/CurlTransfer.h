#pragma once
// Private to engine/net: the libcurl side of one WebRequest.
#include <curl/curl.h>

namespace engine {

struct CurlTransfer {
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    curl_mime* mime = nullptr;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    bool abortRequested = false;

    CurlTransfer() = default;
    CurlTransfer(const CurlTransfer&) = delete;
    CurlTransfer& operator=(const CurlTransfer&) = delete;
    ~CurlTransfer() {
        if (easy) curl_easy_cleanup(easy);
        if (mime) curl_mime_free(mime);
        if (headers) curl_slist_free_all(headers);
    }

    static size_t Write(char* bytes, size_t size, size_t count, void* request);
    static size_t Header(char* bytes, size_t size, size_t count, void* request);
    static int Progress(void* request, curl_off_t, curl_off_t, curl_off_t, curl_off_t);
};

// Makes sure libcurl is set up before the first handle is made.
void EnsureCurlInitialised();

} // namespace engine
