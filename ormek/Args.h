#pragma once
// The argument array that modules and components receive in Load and Start. Each module and
// component documents the positions it reads; a missing array is passed as an empty one.
#include <any>
#include <functional>
#include <vector>

namespace ormek {

using Args = std::vector<std::any>;

// The untyped base of a component (ModelCompBase<>) and of a started module
// (ManagerContorBase<>); ModelCompBase<C> and ManagerContorBase<C> are the typed forms.
template <class C = void> class ModelCompBase;
template <class C = void> class ManagerContorBase;
class ModelBase;

// Runs with the started module right after its Start.
using ModelLoadBackCall = std::function<void(ManagerContorBase<>*)>;

} // namespace ormek
