#pragma once
// Framework components made by class name ("ormek.Module_TimerComp"; case is ignored), for
// scripts that assemble modules.
#include <functional>
#include <memory>
#include <string>

#include "ormek/ModelCompBase.h"
#include "ormek/TypeName.h"

namespace ormek {

class LuaCompFactory {
public:
    using Factory = std::function<std::shared_ptr<ModelCompBase<>>()>;
    static void Register(const std::string& fullName, Factory factory);
    template <class CP> static bool Register() {
        Register(FullTypeName<CP>(), [] { return std::make_shared<CP>(); });
        return true;
    }
    static std::shared_ptr<ModelCompBase<>> Create(const std::string& fullName);
};

} // namespace ormek
