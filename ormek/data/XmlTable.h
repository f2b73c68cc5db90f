#pragma once
// The shapes of the XML table text form once read: cell texts, the column store and rows.
#include <optional>
#include <string>
#include <vector>

#include "ormek/data/OrderedMap.h"

namespace ormek {

// The text of one cell; absent (no cell at all) is not the same as the empty text.
using CellText = std::optional<std::string>;

// Column name -> one slot per child of the document element (slot 0 holds the column name,
// slot 1 its description, 2 and up the data rows).
using XmlColumnStore = OrderedMap<std::string, std::vector<CellText>>;

// One data row: column name -> cell text.
using XmlRow = OrderedMap<std::string, CellText>;

// The key-value form: member name -> value text.
using XmlKeyValues = OrderedMap<std::string, CellText>;

} // namespace ormek
