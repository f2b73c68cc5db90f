#pragma once
// A table of scenes by Id.
#include "ormek/Modules/SceneModule/SceneDataBase.h"
#include "ormek/data/ConfigTableDataBase.h"

namespace ormek {

class SceneTableDataBase : public ConfigTableDataBase<int, SceneDataBase> {
public:
    using ConfigTableDataBase<int, SceneDataBase>::ConfigTableDataBase;
};

} // namespace ormek
