#pragma once
// The declarative binding: C++ functions, classes and values exposed to Lua with their types
// checked at the boundary.
//
//   lua::Class<engine::Transform>(L, "Transform")
//       .Base<engine::Component>()
//       .Property("localPosition", &Transform::localPosition, &Transform::SetLocalPosition)
//       .Method("Find", &Transform::Find);
//   lua::Namespace(L, "LuaHelpTools").Function("SetPositionX", &LuaHelpTools::SetPositionX);
//
// Arguments are read with Stack<T>::Get, results pushed with Stack<T>::Push. A pointer to a
// bound class is a required argument: nil or a destroyed object is a Lua error naming the
// argument. Nullable<T> accepts nil (and a destroyed object) as nullptr. A C++ exception thrown
// inside a bound function becomes a Lua error with the exception's text.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/Object.h"
#include "sdk/lua/LuaClass.h"
#include "sdk/lua/LuaError.h"
#include "sdk/lua/LuaRef.h"
#include "sdk/lua/LuaStack.h"

namespace lua {

// An object argument that may be missing.
template <class T> struct Nullable {
    T* ptr = nullptr;
    T* get() const { return ptr; }
    T* operator->() const { return ptr; }
    explicit operator bool() const { return ptr != nullptr; }
};

// Raw access for functions that read their arguments themselves (overloads by type).
struct Raw {
    State* L;
};

// Any number of values left on the stack as results by a raw function.
struct Results {
    int count = 0;
};

// A byte string in Lua (any bytes, not only text).
using Bytes = std::vector<uint8_t>;

template <class T, class = void> struct Stack;

template <> struct Stack<bool> {
    static void Push(State* L, bool v) { PushBool(L, v); }
    static bool Get(State* L, int i) { return CheckBool(L, i); }
};
template <class T>
struct Stack<T, std::enable_if_t<std::is_arithmetic_v<T> && !std::is_same_v<T, bool>>> {
    static void Push(State* L, T v) { PushNumber(L, double(v)); }
    static T Get(State* L, int i) {
        double d = CheckNumber(L, i);
        if constexpr (std::is_integral_v<T>) {
            if (!(d >= double(std::numeric_limits<T>::min()) &&
                  d <= double(std::numeric_limits<T>::max())))
                ArgError(L, i, "number in range");
            return T(d);
        } else {
            return T(d);
        }
    }
};
template <class T> struct Stack<T, std::enable_if_t<std::is_enum_v<T>>> {
    static void Push(State* L, T v) { PushNumber(L, double(std::underlying_type_t<T>(v))); }
    static T Get(State* L, int i) { return T(std::underlying_type_t<T>(CheckNumber(L, i))); }
};
template <> struct Stack<std::string> {
    static void Push(State* L, const std::string& v) { PushString(L, v); }
    static std::string Get(State* L, int i) { return CheckString(L, i); }
};
template <> struct Stack<std::string_view> {
    static void Push(State* L, std::string_view v) { PushString(L, v); }
};
template <> struct Stack<const char*> {
    static void Push(State* L, const char* v) { v ? PushString(L, v) : PushNil(L); }
};
template <size_t N> struct Stack<char[N]> {
    static void Push(State* L, const char* v) { PushString(L, v); }
};
template <> struct Stack<Bytes> {
    static void Push(State* L, const Bytes& v) {
        PushString(L, std::string_view(reinterpret_cast<const char*>(v.data()), v.size()));
    }
    static Bytes Get(State* L, int i) {
        std::string s = CheckString(L, i);
        return Bytes(s.begin(), s.end());
    }
};
template <> struct Stack<std::nullptr_t> {
    static void Push(State* L, std::nullptr_t) { PushNil(L); }
};
template <> struct Stack<LuaRef> {
    static void Push(State* L, const LuaRef& r) { r.Push(L); }
    static LuaRef Get(State* L, int i) { return LuaRef(L, i); }
};
template <> struct Stack<LuaFunction> {
    static void Push(State* L, const LuaFunction& r) { r.Push(L); }
    // nil gives an empty reference: "no callback".
    static LuaFunction Get(State* L, int i) {
        Type t = TypeAt(L, i);
        if (t == Type::Nil || t == Type::None) return {};
        CheckFunction(L, i);
        return LuaFunction(L, i);
    }
};
template <> struct Stack<LuaTable> {
    static void Push(State* L, const LuaTable& r) { r.Push(L); }
    static LuaTable Get(State* L, int i) {
        CheckTable(L, i);
        return LuaTable(L, i);
    }
};
template <> struct Stack<Raw> {
    static Raw Get(State* L, int) { return Raw{L}; }
};
template <class T> struct Stack<std::optional<T>> {
    static void Push(State* L, const std::optional<T>& v) {
        if (v)
            Stack<T>::Push(L, *v);
        else
            PushNil(L);
    }
    static std::optional<T> Get(State* L, int i) {
        Type t = TypeAt(L, i);
        if (t == Type::Nil || t == Type::None) return std::nullopt;
        return Stack<T>::Get(L, i);
    }
};
template <class T> struct Stack<T*, std::enable_if_t<std::is_class_v<T>>> {
    static void Push(State* L, T* p) { PushObject(L, p); }
    static T* Get(State* L, int i) { return ToObject<std::remove_const_t<T>>(L, i, false); }
};
template <class T> struct Stack<Nullable<T>> {
    static void Push(State* L, Nullable<T> p) { PushObject(L, p.ptr); }
    static Nullable<T> Get(State* L, int i) {
        void* root = nullptr;
        const ClassInfo* cls = nullptr;
        if (InspectBox(L, i, &root, &cls) == BoxState::Destroyed) return {};
        return {ToObject<T>(L, i, true)};
    }
};
template <class T> struct Stack<engine::Ref<T>> {
    static void Push(State* L, const engine::Ref<T>& r) { PushObject(L, r.get()); }
    static engine::Ref<T> Get(State* L, int i) { return engine::Ref<T>(ToObject<T>(L, i, true)); }
};
template <class T> struct Stack<std::shared_ptr<T>> {
    static void Push(State* L, const std::shared_ptr<T>& p) {
        if (!p) return PushNil(L);
        if constexpr (Family<T>::hold == Hold::Owned) {
            using Root = typename Family<T>::Root;
            PushOwned(L, DynamicClassOf(p.get()), static_cast<Root*>(p.get()),
                      std::shared_ptr<void>(p));
        } else {
            PushObject(L, p.get());
        }
    }
    static std::shared_ptr<T> Get(State* L, int i) {
        T* p = ToObject<T>(L, i, true);
        if (!p) return nullptr;
        if constexpr (Family<T>::hold == Hold::Weak) {
            return std::shared_ptr<T>(p->shared_from_this(), p);
        } else {
            static_assert(Family<T>::hold == Hold::Weak, "only shared objects can be taken");
            return nullptr;
        }
    }
};
// A plain value class owned by its box (a vector, a message made by a script): declare it
// with LUA_VALUE_CLASS(T) at namespace scope, then bind it with Class<T>.
template <class T> struct ValueClass : std::false_type {};
template <class T> struct Stack<T, std::enable_if_t<ValueClass<T>::value>> {
    static void Push(State* L, const T& v) { PushValueObject<T>(L, v); }
    static T Get(State* L, int i) { return *ToObject<T>(L, i, false); }
};

template <class T> using Plain = std::remove_cv_t<std::remove_reference_t<T>>;

template <class T> void Push(State* L, T&& v) {
    using P = Plain<T>;
    if constexpr (std::is_same_v<P, Results>) {
        (void)L;
    } else if constexpr (std::is_array_v<std::remove_reference_t<T>>) {
        PushString(L, v);
    } else {
        Stack<P>::Push(L, std::forward<T>(v));
    }
}
template <class T> int PushResult(State* L, T&& v) {
    using P = Plain<T>;
    if constexpr (std::is_same_v<P, Results>) {
        return v.count;
    } else {
        Push(L, std::forward<T>(v));
        return 1;
    }
}
template <class... T> int PushResult(State* L, std::tuple<T...>&& v) {
    std::apply([L](auto&&... x) { (Push(L, std::forward<decltype(x)>(x)), ...); }, std::move(v));
    return int(sizeof...(T));
}

template <class P>
concept Readable = requires(State* L) {
    Stack<P>::Get(L, 1);
};
// A reference parameter that must be the boxed object itself: a bound class without a Stack,
// or a value class (so a setter changes the script's value, not a copy).
template <class T>
inline constexpr bool kByBox = std::is_lvalue_reference_v<T>&& std::is_class_v<Plain<T>> &&
                               (!Readable<Plain<T>> || ValueClass<Plain<T>>::value);

// Reads argument I as T.
template <class T> decltype(auto) GetArg(State* L, int i) {
    using P = Plain<T>;
    if constexpr (kByBox<T>) {
        return static_cast<T>(*ToObject<P>(L, i, false));
    } else {
        static_assert(Readable<P>, "no conversion from Lua for this argument type");
        return Stack<P>::Get(L, i);
    }
}
template <class T> struct ArgHolder { using type = std::conditional_t<kByBox<T>, T, Plain<T>>; };

// A C++ callable kept by Lua: the trampoline in LuaBind.cpp calls Call and turns exceptions
// into Lua errors.
class Callable {
public:
    explicit Callable(std::string name) : name_(std::move(name)) {}
    virtual ~Callable() = default;
    virtual int Call(State* L) = 0;
    const std::string& name() const { return name_; }

private:
    std::string name_;
};
// Pushes a Lua function that runs FN (the function owns it).
void PushCallable(State* L, std::unique_ptr<Callable> fn);

namespace detail {

template <class F> struct Signature : Signature<decltype(&F::operator())> {};
template <class R, class... A> struct Signature<R (*)(A...)> {
    using Result = R;
    using Args = std::tuple<A...>;
};
template <class R, class... A> struct Signature<R(A...)> : Signature<R (*)(A...)> {};
template <class C, class R, class... A> struct Signature<R (C::*)(A...) const> {
    using Result = R;
    using Args = std::tuple<A...>;
};
template <class C, class R, class... A> struct Signature<R (C::*)(A...)> {
    using Result = R;
    using Args = std::tuple<A...>;
};

template <class F, class R, class... A, size_t... I>
int InvokeFree(State* L, F& f, int first, std::index_sequence<I...>) {
    std::tuple<typename ArgHolder<A>::type...> args{GetArg<A>(L, first + int(I))...};
    if constexpr (std::is_void_v<R>) {
        std::apply(f, std::move(args));
        return 0;
    } else {
        return PushResult(L, std::apply(f, std::move(args)));
    }
}

template <class F> class FreeCallable final : public Callable {
public:
    FreeCallable(std::string name, F f) : Callable(std::move(name)), f_(std::move(f)) {}
    int Call(State* L) override { return Run(L, (typename Signature<F>::Args*)nullptr); }

private:
    template <class... A> int Run(State* L, std::tuple<A...>*) {
        return InvokeFree<F, typename Signature<F>::Result, A...>(L, f_, 1,
                                                                  std::index_sequence_for<A...>{});
    }
    F f_;
};

// A member function: argument 1 is the object.
template <class C, class M> class MemberCallable final : public Callable {
public:
    MemberCallable(std::string name, M m) : Callable(std::move(name)), m_(m) {}
    int Call(State* L) override { return Run(L, (typename Signature<M>::Args*)nullptr); }

private:
    template <class... A> int Run(State* L, std::tuple<A...>*) {
        C* self = ToObject<C>(L, 1, false);
        auto call = [this, self](auto&&... a) -> decltype(auto) {
            return (self->*m_)(std::forward<decltype(a)>(a)...);
        };
        return InvokeFree<decltype(call), typename Signature<M>::Result, A...>(
            L, call, 2, std::index_sequence_for<A...>{});
    }
    M m_;
};

} // namespace detail

template <class F> void PushFunction(State* L, std::string name, F f) {
    if constexpr (std::is_member_function_pointer_v<F>) {
        static_assert(!sizeof(F), "bind member functions with Class<T>::Method");
    } else {
        PushCallable(L, std::make_unique<detail::FreeCallable<F>>(std::move(name), std::move(f)));
    }
}

// The table of a class in a state: [methods], [getters], [setters] tables and the metatable
// of its boxes. Defined in LuaBind.cpp.
void BeginClass(State* L, ClassInfo& info, const std::string& name, const ClassInfo* base);
// Puts the function at the top of the stack into the class's methods / getters / setters /
// static functions.
enum class Slot { Method, Getter, Setter, Static };
void AddToClass(State* L, const ClassInfo& info, Slot slot, const char* name);
// Sets global path NAME (dotted) to the value at the top of the stack (popped), making the
// tables on the way.
void SetGlobalPath(State* L, const std::string& path);

template <class T> class Class {
public:
    // Binds T in L under the global name NAME (a dotted path makes nested tables).
    Class(State* L, const std::string& name) : L_(L) {
        BeginClass(L, ClassOf<T>(), name, nullptr);
        RegisterDynamicClass(ClassOf<T>());
    }
    // The methods and properties of B are reachable from T's boxes. B must be bound first.
    template <class B> Class& Base() {
        static_assert(std::is_base_of_v<B, T>);
        ClassOf<T>().base = &ClassOf<B>();
        BeginClass(L_, ClassOf<T>(), ClassOf<T>().name, &ClassOf<B>());
        return *this;
    }
    template <class M> Class& Method(const char* name, M m) {
        if constexpr (std::is_member_function_pointer_v<M>) {
            PushCallable(L_, std::make_unique<detail::MemberCallable<T, M>>(
                                 ClassOf<T>().name + ":" + name, m));
        } else {
            PushFunction(L_, ClassOf<T>().name + ":" + name, std::move(m));
        }
        AddToClass(L_, ClassOf<T>(), Slot::Method, name);
        return *this;
    }
    // A class-level function, called as Name.Fn(...).
    template <class F> Class& Static(const char* name, F f) {
        PushFunction(L_, ClassOf<T>().name + "." + name, std::move(f));
        AddToClass(L_, ClassOf<T>(), Slot::Static, name);
        return *this;
    }
    // Constructs a T owned by Lua: Name.New(args...) and Name(args...).
    template <class... A> Class& Constructor() {
        return Static("New", [](A... a) {
            if constexpr (Family<T>::hold == Hold::Weak) {
                return std::make_shared<T>(std::move(a)...);
            } else {
                return std::make_shared<T>(T(std::move(a)...));
            }
        });
    }
    template <class G> Class& Getter(const char* name, G g) {
        if constexpr (std::is_member_function_pointer_v<G>) {
            PushCallable(L_, std::make_unique<detail::MemberCallable<T, G>>(
                                 ClassOf<T>().name + "." + name, g));
        } else {
            PushFunction(L_, ClassOf<T>().name + "." + name, std::move(g));
        }
        AddToClass(L_, ClassOf<T>(), Slot::Getter, name);
        return *this;
    }
    template <class S> Class& Setter(const char* name, S s) {
        if constexpr (std::is_member_function_pointer_v<S>) {
            PushCallable(L_, std::make_unique<detail::MemberCallable<T, S>>(
                                 ClassOf<T>().name + "." + name, s));
        } else {
            PushFunction(L_, ClassOf<T>().name + "." + name, std::move(s));
        }
        AddToClass(L_, ClassOf<T>(), Slot::Setter, name);
        return *this;
    }
    template <class G, class S> Class& Property(const char* name, G g, S s) {
        Getter(name, g);
        return Setter(name, s);
    }
    // A data member, read and written.
    template <class V> Class& Field(const char* name, V T::*member) {
        Getter(name, [member](T& self) -> V { return self.*member; });
        if constexpr (!std::is_const_v<V>)
            Setter(name, [member](T& self, V v) { self.*member = std::move(v); });
        return *this;
    }
    template <class V> Class& ReadOnly(const char* name, V T::*member) {
        return Getter(name, [member](T& self) -> V { return self.*member; });
    }
    // An enumeration value as a class-level constant.
    template <class V> Class& Constant(const char* name, V value) {
        Push(L_, value);
        AddToClass(L_, ClassOf<T>(), Slot::Static, name);
        return *this;
    }

private:
    State* L_;
};

// A table of functions and constants (an enumeration, a static class).
class Namespace {
public:
    Namespace(State* L, std::string path) : L_(L), path_(std::move(path)) {}
    template <class F> Namespace& Function(const std::string& name, F f) {
        PushFunction(L_, path_ + "." + name, std::move(f));
        SetGlobalPath(L_, path_ + "." + name);
        return *this;
    }
    template <class V> Namespace& Constant(const std::string& name, V value) {
        Push(L_, value);
        SetGlobalPath(L_, path_ + "." + name);
        return *this;
    }

private:
    State* L_;
    std::string path_;
};

template <class... A> bool LuaFunction::Call(A&&... args) const {
    int base = Begin();
    if (base < 0) return false;
    State* L = state();
    (lua::Push(L, std::forward<A>(args)), ...);
    bool ok = Finish(base, int(sizeof...(A)), 0);
    return ok;
}

template <class... A> bool LuaFunction::CallBool(A&&... args) const {
    int base = Begin();
    if (base < 0) return false;
    State* L = state();
    (lua::Push(L, std::forward<A>(args)), ...);
    if (!Finish(base, int(sizeof...(A)), 1)) return false;
    bool result = ToBool(L, -1);
    SetTop(L, base);
    return result;
}

} // namespace lua

#define LUA_VALUE_CLASS(T)                                                                         \
    template <> struct lua::ValueClass<T> : std::true_type {}
