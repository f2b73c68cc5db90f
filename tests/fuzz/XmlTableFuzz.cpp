// libFuzzer target: arbitrary text as an XML table. Reading either fills the column store in
// the table's shape or fails with an error and an empty store; the store never holds more
// slots than the bound against the document's size allows.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/core/Debug.h"
#include "ormek/data/XmlDocument.h"
#include "ormek/data/Xml_Parser.h"

using namespace ormek;

namespace {
void Check(bool ok) {
    if (!ok) std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (engine::Debug::SetStderr(false), true);
    (void)quiet;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    XmlColumnStore store;
    if (!Xml_Parser::ReadXmlTextToDictionary(text, store)) {
        Check(store.empty());
        return 0;
    }
    size_t slots = 0;
    size_t rows = 0;
    for (const auto& [name, cells] : store) {
        if (rows == 0) rows = cells.size();
        Check(cells.size() == rows);
        slots += cells.size();
    }
    Check(slots <= 16 * (size + 1) + (1 << 16));
    return 0;
}
