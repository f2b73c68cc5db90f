#pragma once
// A resource folder holding a small language table, the resource module, and the language
// module started with given arguments once the resources are ready (as start-up does).
#include <memory>

#include "engine/testing/TestEngine.h"
#include "ormek/Manager_ManagerModel.h"
#include "ormek/Modules/LanguageModule/LanguageModule.h"
#include "ormek/Modules/ResourceModule/ResourceModule.h"
#include "tests/ormek/BundleFolder.h"

namespace ormektest {

inline const char* kLanguageTable = R"(<?xml version="1.0" encoding="UTF-8"?>
<Root>
  <Row><Cell>Id</Cell><Cell>ZH</Cell><Cell>EN</Cell><Cell>HI</Cell><Cell>ES</Cell>
       <Cell>ID</Cell><Cell>VI</Cell><Cell>RU</Cell><Cell>JA</Cell></Row>
  <Row><Cell>Id is Describe</Cell><Cell/><Cell/><Cell/><Cell/><Cell/><Cell/><Cell/><Cell/></Row>
  <Row><Cell>Play</Cell><Cell>开始</Cell><Cell>Play</Cell><Cell>खेलें</Cell><Cell>Jugar</Cell>
       <Cell>Main</Cell><Cell>Chơi</Cell><Cell>Играть</Cell><Cell>プレイ</Cell></Row>
  <Row><Cell>Buy</Cell><Cell>购买</Cell><Cell>Buy</Cell><Cell>खरीदें</Cell><Cell>Comprar</Cell>
       <Cell>Beli</Cell><Cell>Mua</Cell><Cell>Купить</Cell><Cell>購入</Cell></Row>
</Root>)";

struct LanguageFixture {
    BundleFolder res;
    engine::TestEngine t;
    ormek::LanguageModule* language = nullptr;

    // Starts the language module with ARGS; WITHTABLE false leaves the table out of the folder.
    explicit LanguageFixture(ormek::Args args, bool withTable = true) {
        if (withTable)
            res.Add("LanguageModule", "Data",
                    {{"LanguageTable", "DataTable", kLanguageTable, {{"type", "LanguageTable"}}}});
        res.Write();
        using ormek::Manager_ManagerModel;
        Manager_ManagerModel::Instance()->StartModule<ormek::ResourceModule>(
            [this, args](ormek::ResourceModule*) {
                language =
                    Manager_ManagerModel::Instance()->StartModule<ormek::LanguageModule>({}, args);
            },
            {std::shared_ptr<ormek::ILoadViewComp>()});
        t.RunUntil([&] { return language && language->State == ormek::ModelBaseState::Start; }, 2);
    }
};

} // namespace ormektest
