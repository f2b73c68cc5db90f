#include "ormek/data/XmlDocument.h"

#include "ormek/data/XmlDocumentImpl.h"

namespace ormek {

namespace {
std::string Reason(const pugi::xml_parse_result& result, const std::string& where) {
    return std::string(result.description()) + " at offset " + std::to_string(result.offset) +
           where;
}
} // namespace

XmlDocument::XmlDocument() : impl_(std::make_unique<Impl>()) {}
XmlDocument::~XmlDocument() = default;
XmlDocument::XmlDocument(XmlDocument&&) noexcept = default;
XmlDocument& XmlDocument::operator=(XmlDocument&&) noexcept = default;

XmlDocument XmlDocument::Parse(std::string_view text) {
    XmlDocument document;
    auto result = document.impl_->document.load_buffer(text.data(), text.size(), kXmlParseOptions,
                                                       pugi::encoding_auto);
    if (!result) throw XmlError(Reason(result, ""));
    return document;
}

XmlDocument XmlDocument::Load(const std::string& path) {
    XmlDocument document;
    auto result =
        document.impl_->document.load_file(path.c_str(), kXmlParseOptions, pugi::encoding_auto);
    if (!result) throw XmlError(Reason(result, " in " + path));
    return document;
}

} // namespace ormek
