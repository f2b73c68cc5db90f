// libFuzzer target: arbitrary text through the bounded JSON parse, JsonTools' record reading
// and the asset list. Each may refuse the text only with its own documented error; anything
// else escaping (a range or type error of the JSON library, a stack overflow) is a finding.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/JsonText.h"
#include "ormek/Modules/ResourceModule/AppModuleAssetInfo.h"
#include "ormek/data/DataType.h"
#include "ormek/data/JsonTools.h"

using namespace ormek;

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

enum class Tier : std::int32_t { Low = 0, Mid = 1, High = 5 };
ORMEK_ENUM_NAMES(Tier, Low, Mid, High)

struct Inner {
    std::string Name;
    std::vector<std::int64_t> Values;
    static void DescribeMembers(MemberTable<Inner>& m) {
        m.Field("Name", &Inner::Name).Field("Values", &Inner::Values);
    }
};

struct FuzzRecord {
    std::int32_t Id = 0;
    std::uint8_t Small = 0;
    double Size = 0;
    float Scale = 0;
    bool Open = false;
    Tier Level = Tier::Low;
    glm::vec3 Position{0};
    Color32 Tint{};
    OrderedMap<std::int32_t, std::string> Names;
    std::vector<Inner> Items;
    static void DescribeMembers(MemberTable<FuzzRecord>& m) {
        m.Field("Id", &FuzzRecord::Id)
            .Field("Small", &FuzzRecord::Small)
            .Field("Size", &FuzzRecord::Size)
            .Field("Scale", &FuzzRecord::Scale)
            .Field("Open", &FuzzRecord::Open)
            .Field("Level", &FuzzRecord::Level)
            .Field("Position", &FuzzRecord::Position)
            .Field("Tint", &FuzzRecord::Tint)
            .Field("Names", &FuzzRecord::Names)
            .Field("Items", &FuzzRecord::Items);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    try {
        auto json = engine::ParseJsonText<nlohmann::ordered_json>(text);
        // What was read writes back to text that reads to the same value.
        auto again = engine::ParseJsonText<nlohmann::ordered_json>(
            json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
        Check(again == json || json.dump().find("NaN") != std::string::npos);
    } catch (const engine::JsonTextError&) {
    }

    try {
        auto record = JsonTools::JsonStrToObject<FuzzRecord>(text);
        if (record) {
            auto back = JsonTools::JsonStrToObject<FuzzRecord>(JsonTools::ObjectToJsonStr(*record));
            Check(back.has_value());
        }
    } catch (const nlohmann::json::parse_error&) {
    } catch (const JsonFormatError&) {
    }

    AppModuleAssetInfo info;
    std::string why;
    if (!info.LoadAppBuileInfo(text, &why)) Check(info.AppResInfo.empty() && !why.empty());
    return 0;
}
