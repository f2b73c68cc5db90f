#pragma once
// Private to engine/net: the transfer behind one WebRequest (libcurl, or a local file read).
#include <curl/curl.h>

#include <cstdio>
#include <string>

namespace engine {

struct CurlTransfer {
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    curl_mime* mime = nullptr;
    char errorBuffer[CURL_ERROR_SIZE] = {};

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

// A file:// read. libcurl reads a local file whole inside one call, which would stall a frame
// for a large archive, so the pump reads these itself, a budget of bytes per poll.
struct LocalFileRead {
    std::FILE* file = nullptr;
    std::string path;
    LocalFileRead() = default;
    LocalFileRead(const LocalFileRead&) = delete;
    LocalFileRead& operator=(const LocalFileRead&) = delete;
    ~LocalFileRead() {
        if (file) std::fclose(file);
    }
};

// Makes sure libcurl is set up before the first handle is made.
void EnsureCurlInitialised();

} // namespace engine
