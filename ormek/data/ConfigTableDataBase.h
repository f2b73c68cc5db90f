#pragma once
// Table assets: ConfigTableDataBase<D> holds records in authored order; ConfigTableDataBase<K, D>
// adds lookup by Id through an index built on the first lookup.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/Asset.h"
#include "engine/core/Debug.h"
#include "ormek/data/DataSerialization.h"
#include "ormek/data/Xml_Parser.h"

namespace ormek {

template <class A, class B = void> class ConfigTableDataBase;

template <class D> class ConfigTableDataBase<D, void> : public engine::Asset {
public:
    // The records, in authored order.
    std::vector<D> Datas;

    ConfigTableDataBase() = default;
    explicit ConfigTableDataBase(std::vector<D> datas) : Datas(std::move(datas)) {}

    const char* kind() const override { return "DataTable"; }

    void AddData(D data) { Datas.push_back(std::move(data)); }

    // Appends every data row of the XML table text form, in row order. False when the text
    // does not read (logged; the records read before the failure stay).
    bool ReadXml(std::string_view xmlText) {
        return DataSerialization::FormatRowsForXmlStr(xmlText, Datas);
    }
    // The records in the XML table text form.
    std::string ToXml() const { return Xml_Parser::RecordsToXmlText(Datas); }
};

template <class K, class D> class ConfigTableDataBase : public ConfigTableDataBase<D, void> {
public:
    using ConfigTableDataBase<D, void>::ConfigTableDataBase;

    // The record with Id == key, or nullptr (logged). The first call builds the index: a
    // repeated Id is logged once and the earlier record kept; records added afterwards are
    // not in the index.
    D* GetData(const K& key) {
        auto& datas = this->Datas;
        if (!_data) {
            _data.emplace();
            for (std::size_t i = 0; i < datas.size(); ++i) {
                if (!_data->emplace(datas[i].Id, i).second) {
                    engine::Debug::LogError(this->name + ": 有重复数据存在 " +
                                            KeyText(datas[i].Id));
                }
            }
        }
        auto it = _data->find(key);
        if (it != _data->end() && it->second < datas.size()) return &datas[it->second];
        engine::Debug::LogError(this->name + ": 没有找到数据 " + KeyText(key));
        return nullptr;
    }

protected:
    // Id -> position in Datas.
    std::optional<std::unordered_map<K, std::size_t>> _data;

private:
    static std::string KeyText(const K& key) {
        return DataSerialization::GetString(key).value_or("");
    }
};

} // namespace ormek
