#pragma once
// Factories of module classes by full class name ("ormek.TimerModule", "TuoluoModule"), so that
// a module can be started by name. Names compare without regard to case. A library lists its
// module classes in its registration function (ormek::RegisterFrameworkTypes,
// game::RegisterGameTypes):
//
//   ModuleRegistry::Register<ormek::TimerModule>();
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "ormek/ManagerContorBase.h"
#include "ormek/TypeName.h"

namespace ormek {

class ModuleRegistry {
public:
    using Factory = std::function<std::shared_ptr<ManagerContorBase<>>()>;

    // Registers (or replaces) the factory of FULLNAME.
    static bool Register(const std::string& fullName, Factory factory);
    template <class C> static bool Register() {
        static_assert(std::is_base_of_v<ManagerContorBase<>, C>,
                      "only module classes can be started by name");
        return Register(FullTypeName<C>(), [] { return std::make_shared<C>(); });
    }
    // A new module of class FULLNAME (any case), or nullptr when no such class is registered.
    static std::shared_ptr<ManagerContorBase<>> Create(const std::string& fullName);
    static bool Has(const std::string& fullName);
    // The registered names as they were registered.
    static std::vector<std::string> Names();
};

} // namespace ormek

#define ORMEK_CONCAT_INNER(a, b) a##b
#define ORMEK_CONCAT(a, b) ORMEK_CONCAT_INNER(a, b)
// Registers a module class compiled into an executable itself (a test's own modules), at
// namespace scope in its .cpp. Libraries use their registration function: the static
// initialisers of a shared library run only if something loads it.
#define ORMEK_REGISTER_MODULE(Type)                                                                \
    static const bool ORMEK_CONCAT(kRegisteredModule_, __LINE__) =                                 \
        ::ormek::ModuleRegistry::Register<Type>()
