#pragma once
// A parsed XML document, kept opaque so that the XML library stays out of public headers.
#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace ormek {

class XmlError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class XmlDocument {
public:
    XmlDocument();
    ~XmlDocument();
    XmlDocument(XmlDocument&&) noexcept;
    XmlDocument& operator=(XmlDocument&&) noexcept;

    // Deepest element nesting a parsed document may hold; deeper text is refused.
    static constexpr std::size_t kMaxDepth = 256;

    // Parses document text; malformed or too deeply nested text throws XmlError with the
    // reason.
    static XmlDocument Parse(std::string_view text);
    // Parses a file; a missing file or malformed text throws XmlError.
    static XmlDocument Load(const std::string& path);

    struct Impl;
    Impl& impl() const { return *impl_; }

private:
    std::unique_ptr<Impl> impl_;
};

} // namespace ormek
