/*
 * Represents C++ objects in Lua as userdata boxes whose metatables sit in the registry under the
 * address of their ClassInfo. While binding, BeginClass creates the metatable and publishes its
 * methods table as a global, and AddToClass then fills the member tables. At run time the Push
 * functions wrap objects in boxes, and the index handlers search a class and then its bases for
 * the requested member. A bound function enters C++ through Trampoline, which turns exceptions
 * into Lua errors. Metatables belong to one Lua state, while the dynamic class map is shared by
 * the whole process and guarded by a mutex.
 */
#include "sdk/lua/LuaBind.h"

#include <lua.hpp>

#include <mutex>
#include <new>
#include <unordered_map>

namespace lua {

namespace {

// cls->hold decides which of handle, weak and owned is meaningful. root is a bare pointer that
// says nothing about lifetime, so check alive() before using it.
struct Box {
    const ClassInfo* cls = nullptr;
    void* root = nullptr;
    std::shared_ptr<engine::ObjectHandle> handle; // engine objects
    std::weak_ptr<void> weak;                     // objects shared by shared_ptr
    std::shared_ptr<void> owned;                  // values owned by the box

    bool alive() const {
        switch (cls->hold) {
        case Hold::EngineObject:
            return handle && handle->object;
        case Hold::Weak:
            return !weak.expired();
        case Hold::Owned:
            return owned != nullptr;
        }
        return false;
    }
};

// Registry keys: the addresses of these bytes.
const char kBoxMark = 0;      // registry[mark] = set of class metatables, keyed by metatable
const char kCallableMeta = 0; // metatable of callable holders
const char kShared = 0;       // shared metamethods table

// A function-local static is built on first use, so classes can register even while globals of
// other files are still being initialised.
std::mutex& DynamicMutex() {
    static std::mutex m;
    return m;
}
std::unordered_map<std::type_index, const ClassInfo*>& DynamicMap() {
    static std::unordered_map<std::type_index, const ClassInfo*> map;
    return map;
}

void PushKey(lua_State* L, const void* key) {
    lua_pushlightuserdata(L, const_cast<void*>(key));
}

// The box at INDEX, or nullptr when the value is no box of ours.
Box* CheckedBox(lua_State* L, int index) {
    // A light userdata has a different type tag and is turned away here, since it has no Box
    // memory behind it.
    if (lua_type(L, index) != LUA_TUSERDATA) return nullptr;
    if (!lua_getmetatable(L, index)) return nullptr;
    PushKey(L, &kBoxMark);
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (!lua_istable(L, -1)) {
        lua_pop(L, 2);
        return nullptr;
    }
    lua_pushvalue(L, -2);
    lua_rawget(L, -2);
    bool ours = lua_toboolean(L, -1);
    lua_pop(L, 3);
    // The pops have restored the entry height, so a negative INDEX names the same value again.
    return ours ? static_cast<Box*>(lua_touserdata(L, index)) : nullptr;
}

// Lua owns the memory, so only the destructor runs, which releases the handle or shared pointers.
int BoxGc(lua_State* L) {
    if (Box* b = CheckedBox(L, 1)) b->~Box();
    return 0;
}

// Each push makes a new userdata, so equality has to compare the objects behind the boxes.
// Comparing liveness keeps a destroyed object's box from equalling a live one whose object reuses
// the same address.
int BoxEq(lua_State* L) {
    Box* a = CheckedBox(L, 1);
    Box* b = CheckedBox(L, 2);
    lua_pushboolean(L, a && b && a->cls->root == b->cls->root && a->root == b->root &&
                           a->alive() == b->alive());
    return 1;
}

int BoxToString(lua_State* L) {
    Box* b = CheckedBox(L, 1);
    if (!b) return 0;
    if (b->alive())
        lua_pushfstring(L, "%s: %p", b->cls->name.c_str(), b->root);
    else
        lua_pushfstring(L, "%s: destroyed", b->cls->name.c_str());
    return 1;
}

// Walks the metatable chain of the box at 1 for key 2.
int BoxIndex(lua_State* L) {
    if (!lua_getmetatable(L, 1)) return 0;
    int mt = lua_gettop(L);
    for (;;) {
        // Raw access keeps the look-up on this class level, because the methods table may itself
        // inherit through __index. Methods win over getters of the same level, and a derived class
        // wins over its base.
        lua_getfield(L, mt, ".methods");
        lua_pushvalue(L, 2);
        lua_rawget(L, -2);
        if (!lua_isnil(L, -1)) return 1;
        lua_pop(L, 2);
        lua_getfield(L, mt, ".getters");
        lua_pushvalue(L, 2);
        lua_rawget(L, -2);
        if (!lua_isnil(L, -1)) {
            lua_pushvalue(L, 1);
            lua_call(L, 1, 1);
            return 1;
        }
        lua_pop(L, 2);
        lua_getfield(L, mt, ".base");
        if (!lua_istable(L, -1)) return 0;
        // The base takes over the slot of the current metatable, so the stack does not grow with
        // the depth of the chain.
        lua_replace(L, mt);
    }
}

// Follows the same chain as BoxIndex but consults setters only. Assigning to a method, a getter
// without a setter or an unknown name ends in a Lua error, so scripts cannot add fields to a box.
int BoxNewIndex(lua_State* L) {
    if (!lua_getmetatable(L, 1)) return 0;
    int mt = lua_gettop(L);
    for (;;) {
        lua_getfield(L, mt, ".setters");
        lua_pushvalue(L, 2);
        lua_rawget(L, -2);
        if (!lua_isnil(L, -1)) {
            lua_pushvalue(L, 1);
            lua_pushvalue(L, 3);
            lua_call(L, 2, 0);
            return 0;
        }
        lua_pop(L, 2);
        lua_getfield(L, mt, ".base");
        if (!lua_istable(L, -1)) break;
        lua_replace(L, mt);
    }
    // mt may now hold the last base, so the metatable is fetched afresh to name the box's own
    // class in the message.
    lua_settop(L, 3);
    lua_getmetatable(L, 1);
    lua_getfield(L, -1, ".name");
    return luaL_error(L, "cannot set field '%s' of %s", lua_tostring(L, 2), lua_tostring(L, -1));
}

struct CallableHolder {
    Callable* fn;
};

int CallableGc(lua_State* L) {
    auto* h = static_cast<CallableHolder*>(lua_touserdata(L, 1));
    delete h->fn;
    h->fn = nullptr;
    return 0;
}

// Marks L as the calling thread while a bound function runs.
struct CurrentThread {
    StateToken* token;
    // Restoring the earlier thread makes nesting work: if thread A calls a bound function that
    // runs coroutine B, and B calls another one, current goes A, B, then A again.
    State* saved;
    CurrentThread(StateToken* t, State* L) : token(t), saved(t ? t->current : nullptr) {
        if (token) token->current = L;
    }
    ~CurrentThread() {
        if (token) token->current = saved;
    }
};

int Trampoline(lua_State* L) {
    auto* h = static_cast<CallableHolder*>(lua_touserdata(L, lua_upvalueindex(1)));
    auto* token = static_cast<StateToken*>(lua_touserdata(L, lua_upvalueindex(2)));
    {
        // The inner block ends this string's life before lua_error, which may jump out without
        // running destructors. By then Lua has its own copy of the text.
        std::string error;
        try {
            CurrentThread mark(token, L);
            return h->fn->Call(L);
        } catch (const LuaError& e) {
            error = h->fn->name() + ": " + e.what();
        } catch (const std::exception& e) {
            error = h->fn->name() + ": " + e.what();
        } catch (...) {
            error = h->fn->name() + ": unknown C++ exception";
        }
        // Level 1 is the caller of the bound function, so the message starts with the script
        // position, as in "main.lua:12: Transform:Find: reason".
        luaL_where(L, 1);
        lua_pushlstring(L, error.data(), error.size());
        lua_concat(L, 2);
    }
    // Raised with no C++ object alive in this frame.
    return lua_error(L);
}

// Pushes the class metatable of INFO, making it when missing.
void PushMeta(lua_State* L, const ClassInfo& info) {
    // Leaves the metatable on the stack. As the key is the address of INFO, the ClassInfo must
    // neither move nor be destroyed while the state is in use.
    PushKey(L, &info);
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (lua_istable(L, -1)) return;
    lua_pop(L, 1);
    lua_newtable(L);
    int mt = lua_gettop(L);
    // The name is copied only at creation, which is why BeginClass fills in info.name before
    // calling this.
    lua_pushstring(L, info.name.c_str());
    lua_setfield(L, mt, ".name");
    lua_newtable(L);
    lua_setfield(L, mt, ".methods");
    lua_newtable(L);
    lua_setfield(L, mt, ".getters");
    lua_newtable(L);
    lua_setfield(L, mt, ".setters");
    // Shared metamethods: Lua 5.1 compares __eq handlers by identity.
    PushKey(L, &kShared);
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        lua_newtable(L);
        lua_pushcfunction(L, BoxGc);
        lua_setfield(L, -2, "__gc");
        lua_pushcfunction(L, BoxEq);
        lua_setfield(L, -2, "__eq");
        lua_pushcfunction(L, BoxToString);
        lua_setfield(L, -2, "__tostring");
        lua_pushcfunction(L, BoxIndex);
        lua_setfield(L, -2, "__index");
        lua_pushcfunction(L, BoxNewIndex);
        lua_setfield(L, -2, "__newindex");
        PushKey(L, &kShared);
        lua_pushvalue(L, -2);
        lua_rawset(L, LUA_REGISTRYINDEX);
    }
    // Copies the same function values into each class. Pushing BoxEq anew would create a distinct
    // closure, and comparing a base-class box with a derived-class box would then give false
    // without calling the handler.
    for (const char* k : {"__gc", "__eq", "__tostring", "__index", "__newindex"}) {
        lua_getfield(L, -1, k);
        lua_setfield(L, mt, k);
    }
    lua_pop(L, 1);
    // Mark it as a box metatable.
    PushKey(L, &kBoxMark);
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        lua_newtable(L);
        PushKey(L, &kBoxMark);
        lua_pushvalue(L, -2);
        lua_rawset(L, LUA_REGISTRYINDEX);
    }
    lua_pushvalue(L, mt);
    lua_pushboolean(L, 1);
    lua_rawset(L, -3);
    lua_pop(L, 1);
    PushKey(L, &info);
    lua_pushvalue(L, mt);
    lua_rawset(L, LUA_REGISTRYINDEX);
}

// Leaves the new box on the stack. It counts as not alive until the caller fills in the holder
// that matches cls->hold.
Box* NewBox(lua_State* L, const ClassInfo& cls) {
    void* mem = lua_newuserdata(L, sizeof(Box));
    // The Box is constructed before the metatable is attached, since __gc would otherwise be able
    // to destroy raw memory.
    Box* b = new (mem) Box();
    b->cls = &cls;
    PushMeta(L, cls);
    lua_setmetatable(L, -2);
    return b;
}

int ClassCall(lua_State* L) {
    // Class(args...) is Class.New(args...).
    lua_getfield(L, 1, "New");
    if (!lua_isfunction(L, -1)) return luaL_error(L, "this class has no constructor");
    // For Class(a, b) the stack goes from [Class, a, b, New] to [New, a, b], so the call passes 3
    // - 1 = 2 arguments.
    lua_replace(L, 1);
    lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
    return lua_gettop(L);
}

} // namespace

// Stores the pointer itself, so INFO must outlive its use through the map. Registering the same
// type again replaces the entry.
void RegisterDynamicClass(const ClassInfo& info) {
    std::lock_guard lock(DynamicMutex());
    DynamicMap()[info.type] = &info;
}

const ClassInfo* FindDynamicClass(const std::type_index& type) {
    std::lock_guard lock(DynamicMutex());
    auto it = DynamicMap().find(type);
    return it == DynamicMap().end() ? nullptr : it->second;
}

// Looks without creating, unlike PushMeta, so asking does not bind the class.
bool IsBound(State* L, const ClassInfo& info) {
    PushKey(L, &info);
    lua_rawget(L, LUA_REGISTRYINDEX);
    bool bound = lua_istable(L, -1);
    lua_pop(L, 1);
    return bound;
}

void PushEngineObject(State* L, const ClassInfo& cls, engine::Object* object) {
    if (!object || !object->handle() || !object->handle()->object) return lua_pushnil(L);
    Box* b = NewBox(L, cls);
    // The address is stored as an engine::Object pointer, so code reading root must cast back to
    // that type before casting down.
    b->root = object;
    b->handle = object->handle();
}

// The box does not prolong the object's life: once the last shared_ptr goes, the box reports
// itself destroyed.
void PushWeak(State* L, const ClassInfo& cls, void* root, std::weak_ptr<void> weak) {
    if (!root || weak.expired()) return lua_pushnil(L);
    Box* b = NewBox(L, cls);
    b->root = root;
    b->weak = std::move(weak);
}

void PushOwned(State* L, const ClassInfo& cls, void* root, std::shared_ptr<void> owner) {
    if (!root) return lua_pushnil(L);
    Box* b = NewBox(L, cls);
    b->root = root;
    b->owned = std::move(owner);
}

// A value that is no box leaves both outputs untouched, and a destroyed object sets only CLS.
// Callers should initialise ROOT themselves.
BoxState InspectBox(State* L, int index, void** root, const ClassInfo** cls) {
    Box* b = CheckedBox(L, index);
    if (!b) return BoxState::NotABox;
    *cls = b->cls;
    if (!b->alive()) return BoxState::Destroyed;
    *root = b->root;
    return BoxState::Alive;
}

void PushCallable(State* L, std::unique_ptr<Callable> fn) {
    auto* h = static_cast<CallableHolder*>(lua_newuserdata(L, sizeof(CallableHolder)));
    // From here the holder owns the callable, and CallableGc deletes it once the closure that
    // keeps the holder as an upvalue is collected.
    h->fn = fn.release();
    PushKey(L, &kCallableMeta);
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        lua_newtable(L);
        lua_pushcfunction(L, CallableGc);
        lua_setfield(L, -2, "__gc");
        PushKey(L, &kCallableMeta);
        lua_pushvalue(L, -2);
        lua_rawset(L, LUA_REGISTRYINDEX);
    }
    lua_setmetatable(L, -2);
    auto token = TokenOf(L);
    // A light userdata does not keep the token alive, so the token must last as long as the
    // closure can be called. Trampoline relies on this order: holder first, token second.
    lua_pushlightuserdata(L, token.get());
    lua_pushcclosure(L, Trampoline, 2);
}

void SetGlobalPath(State* L, const std::string& path) {
    // Value at the top; walk from the globals.
    int value = lua_gettop(L);
    lua_pushvalue(L, LUA_GLOBALSINDEX);
    size_t start = 0;
    for (;;) {
        size_t dot = path.find('.', start);
        // For "UI.Panel.Show" the parts are [0, 2), [3, 8) and the rest from 9. The first two are
        // entered as tables, and the last receives the value.
        std::string part = path.substr(start, dot == std::string::npos ? dot : dot - start);
        if (dot == std::string::npos) {
            lua_pushvalue(L, value);
            lua_setfield(L, -2, part.c_str());
            break;
        }
        lua_getfield(L, -1, part.c_str());
        // Anything on the way that is not a table, nil included, is overwritten with a new table.
        if (!lua_istable(L, -1)) {
            lua_pop(L, 1);
            lua_newtable(L);
            lua_pushvalue(L, -1);
            lua_setfield(L, -3, part.c_str());
        }
        // The child replaces its parent, so one table stays above the value at any depth.
        lua_replace(L, -2);
        start = dot + 1;
    }
    lua_settop(L, value - 1);
}

// A derived class passes through here twice, first from the Class constructor without a base and
// then from Base. PushMeta finds the existing metatable the second time, so members already added
// survive.
void BeginClass(State* L, ClassInfo& info, const std::string& name, const ClassInfo* base) {
    if (info.name.empty()) info.name = name;
    PushMeta(L, info);
    int mt = lua_gettop(L);
    if (base) {
        PushMeta(L, *base);
        lua_setfield(L, mt, ".base");
        // Class-level look-ups (statics, methods by name) follow the base too.
        lua_getfield(L, mt, ".methods");
        lua_newtable(L);
        PushMeta(L, *base);
        lua_getfield(L, -1, ".methods");
        lua_setfield(L, -3, "__index");
        lua_pop(L, 1);
        // The new metatable replaces the one set by the call without a base, so __call has to be
        // installed again.
        lua_pushcfunction(L, ClassCall);
        lua_setfield(L, -2, "__call");
        lua_setmetatable(L, -2);
        lua_pop(L, 1);
    } else {
        lua_getfield(L, mt, ".methods");
        lua_newtable(L);
        lua_pushcfunction(L, ClassCall);
        lua_setfield(L, -2, "__call");
        lua_setmetatable(L, -2);
        // The methods table is the class's global table.
        SetGlobalPath(L, name);
    }
    lua_settop(L, mt - 1);
    if (base) {
        PushMeta(L, info);
        lua_getfield(L, -1, ".methods");
        SetGlobalPath(L, name);
        lua_pop(L, 1);
    }
}

// Takes the value off the stack. Methods and statics share one table, so a later entry with the
// same name replaces the earlier one, whichever kind it was.
void AddToClass(State* L, const ClassInfo& info, Slot slot, const char* name) {
    int fn = lua_gettop(L);
    PushMeta(L, info);
    const char* table = slot == Slot::Getter   ? ".getters"
                        : slot == Slot::Setter ? ".setters"
                                               : ".methods";
    lua_getfield(L, -1, table);
    lua_pushvalue(L, fn);
    lua_setfield(L, -2, name);
    lua_settop(L, fn - 1);
}

} // namespace lua
