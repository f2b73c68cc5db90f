/*
 * Carries argument lists between C++ and Lua in both directions. PushAny turns one std::any into
 * one Lua value, and both CallSpread and the table writer at the end loop over it; a nested list
 * goes through the table writer and so recurses. ToArgs goes the other way, from a Lua table to a
 * list. An empty std::any and nil stand for each other, which keeps later entries in their places.
 */
#include "ormek/Modules/LuaManagerModule/LuaArgs.h"

#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "ormek/ManagerContorBase.h"
#include "ormek/ModelBase.h"

namespace ormek {

namespace {

// std::any_cast matches the stored type exactly, without conversions, so each type needs its own
// try. False means that nothing was pushed.
template <class T> bool TryPush(lua::State* L, const std::any& v) {
    if (const T* p = std::any_cast<T>(&v)) {
        lua::Push(L, *p);
        return true;
    }
    return false;
}

} // namespace

// Every path has to push one value, nil included, because CallSpread passes the number of entries
// as the number of arguments.
void PushAny(lua::State* L, const std::any& v) {
    if (!v.has_value()) return lua::PushNil(L);
    if (TryPush<bool>(L, v) || TryPush<int>(L, v) || TryPush<int64_t>(L, v) ||
        TryPush<uint32_t>(L, v) || TryPush<uint16_t>(L, v) || TryPush<float>(L, v) ||
        TryPush<double>(L, v) || TryPush<std::string>(L, v) || TryPush<lua::LuaRef>(L, v) ||
        TryPush<lua::LuaFunction>(L, v) || TryPush<lua::LuaTable>(L, v) ||
        TryPush<lua::Bytes>(L, v))
        return;
    if (auto* s = std::any_cast<const char*>(&v)) return lua::PushString(L, *s ? *s : "");
    // A pointer stored under a derived module's own type does not match here and ends as nil; it
    // has to be stored as ModelBase*.
    if (auto* m = std::any_cast<ModelBase*>(&v)) return lua::Push(L, *m);
    if (auto* m = std::any_cast<ManagerContorBase<>*>(&v)) return lua::Push(L, *m);
    if (auto* m = std::any_cast<std::shared_ptr<ModelBase>>(&v)) return lua::Push(L, m->get());
    if (auto* m = std::any_cast<std::shared_ptr<ManagerContorBase<>>>(&v))
        return lua::Push(L, m->get());
    if (auto* c = std::any_cast<std::shared_ptr<ModelCompBase<>>>(&v))
        return lua::Push(L, c->get());
    if (auto* g = std::any_cast<engine::GameObject*>(&v)) return lua::Push(L, *g);
    if (auto* c = std::any_cast<engine::Component*>(&v)) return lua::Push(L, *c);
    if (auto* a = std::any_cast<Args>(&v)) return lua::Stack<Args>::Push(L, *a);
    lua::PushNil(L);
}

Args ToArgs(lua::State* L, int index) {
    Args out;
    lua::Type t = lua::TypeAt(L, index);
    // A missing argument and nil both give an empty list, the same as an empty table.
    if (t == lua::Type::Nil || t == lua::Type::None) return out;
    lua::CheckTable(L, index);
    // Lua defines no single length for a table with nil gaps, so entries after a gap may be left
    // out.
    size_t n = lua::RawLen(L, index);
    out.reserve(n);
    for (size_t i = 1; i <= n; ++i) {
        lua::RawGetI(L, index, int(i));
        switch (lua::TypeAt(L, -1)) {
        case lua::Type::Nil:
            out.emplace_back();
            break;
        case lua::Type::Boolean:
            out.emplace_back(lua::ToBool(L, -1));
            break;
        case lua::Type::Number:
            out.emplace_back(lua::CheckNumber(L, -1));
            break;
        case lua::Type::String:
            out.emplace_back(lua::CheckString(L, -1));
            break;
        default:
            out.emplace_back(lua::LuaRef(L, -1));
            break;
        }
        // Popping each element keeps the stack level, so a negative index still finds the table on
        // the next round.
        lua::Pop(L, 1);
    }
    return out;
}

bool CallSpread(const lua::LuaFunction& fn, const Args& args) {
    int base = fn.Begin();
    if (base < 0) return false;
    lua::State* L = fn.state();
    for (const auto& a : args)
        PushAny(L, a);
    return fn.Finish(base, int(args.size()), 0);
}

} // namespace ormek

void lua::Stack<ormek::Args>::Push(lua::State* L, const ormek::Args& args) {
    lua::NewTable(L);
    int i = 0;
    for (const auto& a : args) {
        ormek::PushAny(L, a);
        // The count goes up for nil entries too: a list of 1, empty, 3 fills slots 1 and 3 and
        // leaves slot 2 as a gap.
        lua::RawSetI(L, -2, ++i);
    }
}
