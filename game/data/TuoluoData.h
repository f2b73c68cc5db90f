#pragma once
// The design tables of the game: the kinds of top (TuoluoDatas) and the names of computer
// opponents (AIDatas). Both are data table assets of the game's bundle "Data", in list order.
#include <cstdint>
#include <string>

#include "ormek/data/ConfigDataBase.h"
#include "ormek/data/ConfigTableDataBase.h"
#include "ormek/data/DataType.h"

class TuoluoData : public ormek::ConfigDataBase<int32_t> {
public:
    std::string Name; // language key
    float Star = 0;   // rarity 0..1
    int32_t Price = 0;
    bool IsAdv = false;
    float Attack = 0;
    float Speed = 0;
    float Defense = 0;
    float Crit = 0;
    int32_t DropCoin = 0;
    int32_t DropExp = 0;
    std::string Description; // language key
    // The top's object template: an asset name of the game's bundle "Prefab". It holds a child
    // "joint1" (the spinning part) and carries the tag "tuoluo".
    std::string Prefab;

    static void DescribeMembers(ormek::MemberTable<TuoluoData>& m) {
        m.Field("Id", &TuoluoData::Id)
            .Field("Name", &TuoluoData::Name)
            .Field("Star", &TuoluoData::Star)
            .Field("Price", &TuoluoData::Price)
            .Field("IsAdv", &TuoluoData::IsAdv)
            .Field("Attack", &TuoluoData::Attack)
            .Field("Speed", &TuoluoData::Speed)
            .Field("Defense", &TuoluoData::Defense)
            .Field("Crit", &TuoluoData::Crit)
            .Field("DropCoin", &TuoluoData::DropCoin)
            .Field("DropExp", &TuoluoData::DropExp)
            .Field("Description", &TuoluoData::Description)
            .Field("Prefab", &TuoluoData::Prefab);
    }
};

class AIData : public ormek::ConfigDataBase<int32_t> {
public:
    std::string Name_zh;  // shown over the opponent
    int32_t NationId = 0; // selects the flag

    static void DescribeMembers(ormek::MemberTable<AIData>& m) {
        m.Field("Id", &AIData::Id)
            .Field("Name_zh", &AIData::Name_zh)
            .Field("NationId", &AIData::NationId);
    }
};

class TuoluoDatas : public ormek::ConfigTableDataBase<int32_t, TuoluoData> {
public:
    using ConfigTableDataBase<int32_t, TuoluoData>::ConfigTableDataBase;
};

class AIDatas : public ormek::ConfigTableDataBase<int32_t, AIData> {
public:
    using ConfigTableDataBase<int32_t, AIData>::ConfigTableDataBase;
};
