#pragma once
// One section of a multipart/form-data body.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct MultipartFormSection {
    std::string name;
    std::vector<uint8_t> data;
    std::string fileName;    // empty: a plain field; otherwise sent as an uploaded file
    std::string contentType; // empty: none for fields, application/octet-stream for files

    static MultipartFormSection Field(std::string name, std::string_view value,
                                      std::string contentType = {}) {
        return {std::move(name),
                std::vector<uint8_t>(value.begin(), value.end()),
                {},
                std::move(contentType)};
    }
    static MultipartFormSection File(std::string name, std::vector<uint8_t> data,
                                     std::string fileName, std::string contentType = {}) {
        return {std::move(name), std::move(data), std::move(fileName), std::move(contentType)};
    }
};

} // namespace engine
