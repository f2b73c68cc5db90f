#pragma once
// A row of a scene table: an integer Id and the engine scene's name. Tables of such rows load
// from bundles under the table type "SceneTableDataBase".
#include <string>

#include "ormek/data/ConfigDataBase.h"
#include "ormek/data/DataType.h"

namespace ormek {

class SceneDataBase : public ConfigDataBase<int> {
public:
    std::string SceneName;

    static void DescribeMembers(MemberTable<SceneDataBase>& m) {
        m.Field("Id", &SceneDataBase::Id).Field("SceneName", &SceneDataBase::SceneName);
    }
};

} // namespace ormek
