// The script boundary and the VornMessage framing: calls from Lua into C++ and back, binding
// object access, and packing/reading packets.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/core/GameObject.h"
#include "engine/testing/TestEngine.h"
#include "ormek/Modules/LuaServiceModule/VornMessage.h"
#include "sdk/lua/LuaBind.h"
#include "sdk/lua/LuaState.h"

namespace {

int Twice(int x) {
    return 2 * x;
}

// Lua calls a bound C++ function N times in a loop; one iteration is one call.
void BM_LuaCallsCpp(benchmark::State& state) {
    lua::LuaState L;
    lua::Namespace(L.L(), "Native").Function("Twice", &Twice);
    L.DoString(
        "function Loop(n) local s = 0 for i = 1, n do s = s + Native.Twice(i) end return s end",
        "bench");
    auto loop = L.GetFunction("Loop");
    const int n = 10000;
    for (auto _ : state)
        loop.Call(n);
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_LuaCallsCpp);

// C++ calls a Lua function that calls back into C++: one iteration is one round trip.
void BM_CppCallsLuaCallsCpp(benchmark::State& state) {
    lua::LuaState L;
    lua::Namespace(L.L(), "Native").Function("Twice", &Twice);
    L.DoString("function Round(x) return Native.Twice(x) end", "bench");
    auto round = L.GetFunction("Round");
    int i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(round.Call(++i));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CppCallsLuaCallsCpp);

// A property read through a weak handle of an engine object, from Lua.
void BM_LuaReadsObjectProperty(benchmark::State& state) {
    engine::TestEngine t;
    lua::LuaState L;
    lua::Class<engine::Object>(L.L(), "Object").Getter("name", [](engine::Object& o) {
        return o.name;
    });
    lua::Class<engine::GameObject>(L.L(), "GameObject").Base<engine::Object>();
    auto* go = engine::GameObject::Create("Probe");
    lua::PushObject(L.L(), go);
    lua::SetGlobalPath(L.L(), "Go");
    L.DoString("function Loop(n) local k = 0 for i = 1, n do k = k + #Go.name end return k end",
               "bench");
    auto loop = L.GetFunction("Loop");
    const int n = 10000;
    for (auto _ : state)
        loop.Call(n);
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_LuaReadsObjectProperty);

void BM_VornPack(benchmark::State& state) {
    std::vector<uint8_t> payload(size_t(state.range(0)), 0x5A);
    for (auto _ : state) {
        ormek::VornMessage m;
        m.WriteMessage(1, 2, payload);
        benchmark::DoNotOptimize(m.ToBytes());
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_VornPack)->Arg(64)->Arg(4096)->Arg(65000);

void BM_VornRead(benchmark::State& state) {
    std::vector<uint8_t> payload(size_t(state.range(0)), 0x5A);
    ormek::VornMessage out;
    out.WriteMessage(1, 2, payload);
    auto packet = out.ToBytes();
    for (auto _ : state) {
        ormek::VornMessage m;
        int length = 0;
        benchmark::DoNotOptimize(m.ReadBuffer(packet, length));
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_VornRead)->Arg(64)->Arg(4096)->Arg(65000);

} // namespace

BENCHMARK_MAIN();
