/*
 * Loads XML from memory or from a file into a pugixml tree held behind a private Impl. Both paths
 * use the same parse options, turn a failed parse into XmlError, and then check the nesting depth
 * before the document is handed out.
 */
#include "ormek/data/XmlDocument.h"

#include "ormek/data/XmlDocumentImpl.h"

namespace ormek {

namespace {
std::string Reason(const pugi::xml_parse_result& result, const std::string& where) {
    return std::string(result.description()) + " at offset " + std::to_string(result.offset) +
           where;
}
// Walks the tree without recursion; the first node past the depth bound is refused.
void CheckDepth(const pugi::xml_document& document, const std::string& where) {
    std::size_t depth = 0;
    pugi::xml_node current = document.first_child();
    while (current) {
        if (current.first_child()) {
            // Depth counts the nodes entered through a first child, so the 256th nested node that
            // itself has children is refused.
            if (++depth >= XmlDocument::kMaxDepth) {
                throw XmlError("elements nested deeper than " +
                               std::to_string(XmlDocument::kMaxDepth) + " levels at offset " +
                               std::to_string(current.offset_debug()) + where);
            }
            current = current.first_child();
            continue;
        }
        // Climbs until a node has a next sibling, giving back one level per step; reaching the
        // document itself means the whole tree was seen.
        while (current && !current.next_sibling()) {
            current = current.parent();
            if (current == document) return;
            --depth;
        }
        if (current) current = current.next_sibling();
    }
}
} // namespace

// The special members are defined here because std::unique_ptr needs the complete Impl to destroy
// it.
XmlDocument::XmlDocument() : impl_(std::make_unique<Impl>()) {}
XmlDocument::~XmlDocument() = default;
XmlDocument::XmlDocument(XmlDocument&&) noexcept = default;
XmlDocument& XmlDocument::operator=(XmlDocument&&) noexcept = default;

XmlDocument XmlDocument::Parse(std::string_view text) {
    XmlDocument document;
    // load_buffer parses its own copy, so the text need not outlive the returned document.
    auto result = document.impl_->document.load_buffer(text.data(), text.size(), kXmlParseOptions,
                                                       pugi::encoding_auto);
    if (!result) throw XmlError(Reason(result, ""));
    CheckDepth(document.impl_->document, "");
    return document;
}

XmlDocument XmlDocument::Load(const std::string& path) {
    XmlDocument document;
    auto result =
        document.impl_->document.load_file(path.c_str(), kXmlParseOptions, pugi::encoding_auto);
    if (!result) throw XmlError(Reason(result, " in " + path));
    CheckDepth(document.impl_->document, " in " + path);
    return document;
}

} // namespace ormek
