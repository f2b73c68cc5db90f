// Bundles build data tables by table type. The engine asks the framework's table registry for
// the types it does not know itself, so game tables load from bundles as their own classes.
#include "engine/assets/AssetKinds.h"
#include "ormek/data/TableTypeRegistry.h"

namespace ormek {
namespace {

const bool kTableSource = [] {
    engine::TableTypes::SetSource([](const std::string& type) -> engine::TableFactory {
        if (!IsTableTypeRegistered(type)) return {};
        return [type](const std::string& name, const std::string& xml,
                      std::string* error) -> std::shared_ptr<engine::Asset> {
            auto table = CreateTable(type, name, xml);
            if (!table && error) *error = "the table type '" + type + "' could not read it";
            return table;
        };
    });
    return true;
}();

} // namespace
} // namespace ormek
