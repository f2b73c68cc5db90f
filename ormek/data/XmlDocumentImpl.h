#pragma once
// Inside of XmlDocument, for the data layer's own sources only.
#include <pugixml.hpp>

#include "ormek/data/XmlDocument.h"

namespace ormek {

struct XmlDocument::Impl {
    pugi::xml_document document;
};

// Comments and processing instructions are kept: they take row and column positions.
constexpr unsigned kXmlParseOptions = pugi::parse_default | pugi::parse_comments | pugi::parse_pi;

} // namespace ormek
