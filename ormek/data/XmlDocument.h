#pragma once
// A parsed XML document, kept opaque so that the XML library stays out of public headers.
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

    // Parses document text; malformed text throws XmlError with the parser's reason.
    static XmlDocument Parse(std::string_view text);
    // Parses a file; a missing file or malformed text throws XmlError.
    static XmlDocument Load(const std::string& path);

    struct Impl;
    Impl& impl() const { return *impl_; }

private:
    std::unique_ptr<Impl> impl_;
};

} // namespace ormek
