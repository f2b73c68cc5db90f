#pragma once
// The asset list: bundle Id -> ResBuileInfo, in the order the lists named them.
#include <optional>
#include <string>
#include <string_view>

#include "ormek/Modules/ResourceModule/ResBuileInfo.h"
#include "ormek/data/OrderedMap.h"

namespace ormek {

class AppModuleAssetInfo {
public:
    OrderedMap<std::string, ResBuileInfo> AppResInfo;

    // Removes every entry whose asset list is empty.
    void ClearNoKeepAB();

    // Stores every entry of the "AppResInfo" object of TEXT under its "Id", replacing entries
    // of the same Id. False when TEXT is not such a document (nothing is stored then); WHY
    // says what is wrong.
    bool LoadAppBuileInfo(std::string_view text, std::string* why = nullptr);
};

} // namespace ormek
