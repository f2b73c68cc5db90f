/*
 * Converts between the XML table text and an in-memory column store. The path and text readers
 * parse a document and pass it to ReadXmlToDictionary, where BuildStore takes the columns from the
 * first row and fills one slot per row position. Writing goes the other way: RowsToXmlText builds
 * a tree from rows of cells, and SaveRows stores its text in a file. Exceptions raised while
 * reading or saving are logged and become a false result.
 */
#include "ormek/data/Xml_Parser.h"

#include <filesystem>
#include <sstream>

#include "engine/core/Debug.h"
#include "ormek/Modules/FileTools/FilesTools.h"
#include "ormek/data/XmlDocumentImpl.h"

namespace ormek {

namespace {

// An element's text is the text of all its descendants; other nodes give their own value.
// The walk is iterative: nesting depth is up to the document, not to the stack.
std::string NodeText(const pugi::xml_node& node) {
    if (node.type() != pugi::node_element) return node.value();
    std::string text;
    pugi::xml_node current = node.first_child();
    while (current) {
        // Text and CDATA pieces are joined in document order, while comments and processing
        // instructions add nothing: a cell holding "a", a nested element with "b", then "c" reads
        // as "abc".
        if (current.type() == pugi::node_pcdata || current.type() == pugi::node_cdata) {
            text += current.value();
        } else if (current.type() == pugi::node_element && current.first_child()) {
            current = current.first_child();
            continue;
        }
        // Climbs to the nearest ancestor with a next sibling but stops at the starting node, so
        // the walk never leaves its subtree.
        while (current != node && !current.next_sibling())
            current = current.parent();
        if (current == node) break;
        current = current.next_sibling();
    }
    return text;
}

// Bounds of the column store against the document's size (see BuildStore).
constexpr std::size_t kXmlSlotsPerNode = 16;
// A flat allowance of 65536 slots, so that small tables pass however sparse they are.
constexpr std::size_t kXmlFreeSlots = 1 << 16;

bool IsElement(const pugi::xml_node& node, const char* name) {
    return node.type() == pugi::node_element && std::string_view(node.name()) == name;
}

// Every node of the tree, counted without recursion.
std::size_t CountNodes(const pugi::xml_node& top) {
    std::size_t count = 0;
    pugi::xml_node current = top.first_child();
    while (current) {
        ++count;
        if (current.first_child()) {
            current = current.first_child();
            continue;
        }
        while (current != top && !current.next_sibling())
            current = current.parent();
        if (current == top) break;
        current = current.next_sibling();
    }
    return count;
}

void BuildStore(const pugi::xml_document& document, XmlColumnStore& store) {
    pugi::xml_node root = document.document_element();
    if (!root) throw XmlError("the document has no document element");
    std::vector<pugi::xml_node> rows(root.begin(), root.end());
    // A document element without children is an empty table, not an error: the store stays empty
    // and the reader gives true.
    if (rows.empty()) return;
    const std::size_t n = rows.size();
    const std::vector<pugi::xml_node> header(rows[0].begin(), rows[0].end());
    // The store keeps a slot per column for every row, so a wide header over many empty rows
    // would demand far more memory than the text holds. A real table fills most of its cells.
    const std::size_t slots = header.size() * n;
    // For 1000 header cells with text and 999 empty rows, the tree has 3001 nodes, allowing 48016
    // + 65536 = 113552 slots. The 1000000 wanted are refused before the vectors are allocated.
    const std::size_t allowed = kXmlSlotsPerNode * CountNodes(document) + kXmlFreeSlots;
    // Dividing back detects a product that wrapped around, which could otherwise look small
    // enough.
    if (header.size() != 0 && (slots / header.size() != n || slots > allowed)) {
        throw XmlError("the table declares " + std::to_string(header.size()) + " columns by " +
                       std::to_string(n) + " rows, far more cells than the document holds");
    }
    for (std::size_t i = 0; i < n; ++i) {
        if (!IsElement(rows[i], "Row")) continue;
        std::size_t j = 0;
        for (const pugi::xml_node& cell : rows[i].children()) {
            // The position advances before the element check, so a comment between cells still
            // takes a column.
            std::size_t column = j++;
            if (!IsElement(cell, "Cell")) continue;
            if (column >= header.size()) {
                throw XmlError("row " + std::to_string(i) + " has more cells than the header");
            }
            std::string name = NodeText(header[column]);
            // The header row creates each column with n absent slots, then stores the name itself
            // in slot 0 below. If a name repeats, both positions share one column and the later
            // cell of a row wins.
            if (i == 0) store.insert_or_assign(name, std::vector<CellText>(n));
            auto it = store.find(name);
            // Happens when the first child was not a "Row", so no columns exist, or when the
            // header has something other than a "Cell" at this position.
            if (it == store.end()) {
                throw XmlError("row " + std::to_string(i) + " has a cell under no header column");
            }
            it->second[i] = NodeText(cell);
        }
    }
}

// Clears the store because BuildStore may have filled part of it before throwing.
bool Failed(XmlColumnStore& store, const std::exception& error) {
    engine::Debug::LogException(std::string("Xml_Parser: ") + error.what());
    store.clear();
    return false;
}

} // namespace

bool Xml_Parser::ReadXmlToDictionary(const XmlDocument& document, XmlColumnStore& store) {
    store.clear();
    try {
        BuildStore(document.impl().document, store);
        return true;
    } catch (const std::exception& error) {
        return Failed(store, error);
    }
}

bool Xml_Parser::ReadXmlTextToDictionary(std::string_view XmlStr, XmlColumnStore& store) {
    try {
        // ReadXmlToDictionary catches what BuildStore throws; the catch here is for Parse, which
        // runs before that call.
        return ReadXmlToDictionary(XmlDocument::Parse(XmlStr), store);
    } catch (const std::exception& error) {
        return Failed(store, error);
    }
}

bool Xml_Parser::ReadXmlPathToDictionary(const std::string& filePath, XmlColumnStore& store) {
    try {
        return ReadXmlToDictionary(XmlDocument::Load(filePath), store);
    } catch (const std::exception& error) {
        return Failed(store, error);
    }
}

std::string Xml_Parser::RowsToXmlText(const std::vector<std::vector<CellText>>& rows) {
    pugi::xml_document document;
    pugi::xml_node declaration = document.append_child(pugi::node_declaration);
    declaration.append_attribute("version") = "1.0";
    declaration.append_attribute("encoding") = "UTF-8";
    pugi::xml_node root = document.append_child("Root");
    for (const auto& cells : rows) {
        pugi::xml_node row = root.append_child("Row");
        for (const CellText& text : cells) {
            pugi::xml_node cell = row.append_child("Cell");
            // Absent and empty texts both give an empty cell, so the difference is lost in the
            // file: reading it back gives the empty text for both.
            if (text && !text->empty())
                cell.append_child(pugi::node_pcdata).set_value(text->c_str());
        }
    }
    std::ostringstream out;
    document.save(out, "  ", pugi::format_indent, pugi::encoding_utf8);
    return out.str();
}

bool Xml_Parser::SaveRows(const std::string& filePath,
                          const std::vector<std::vector<CellText>>& rows, bool createFolder) {
    // The error code overload keeps is_directory from throwing, as this check stands outside the
    // try block. A bare file name has no parent path and skips it.
    std::error_code ec;
    std::filesystem::path path(filePath);
    if (!createFolder && path.has_parent_path() &&
        !std::filesystem::is_directory(path.parent_path(), ec)) {
        engine::Debug::LogError("Xml_Parser: cannot write " + filePath +
                                ": the folder does not exist");
        return false;
    }
    try {
        if (createFolder && path.has_parent_path()) {
            // A folder that cannot be created throws, and the catch below turns that into a logged
            // false.
            std::filesystem::create_directories(path.parent_path());
        }
        std::string text = RowsToXmlText(rows);
        // The span only views the bytes of text, which must stay alive until the write returns.
        FilesTools::WriteBytesToFile(
            filePath, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
        return true;
    } catch (const std::exception& error) {
        engine::Debug::LogError("Xml_Parser: cannot write " + filePath + ": " + error.what());
        return false;
    }
}

} // namespace ormek
