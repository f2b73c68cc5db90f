/*
 * Works out the script folders on each call, so a changed osDir takes effect at once, unless a
 * folder was set explicitly.
 */
#include "ormek/Modules/LuaManagerModule/LuaConst.h"

#include "engine/core/Application.h"

namespace ormek {

std::string LuaConst::luaResDir() {
    if (!luaResDir_.empty()) return luaResDir_;
    return engine::Application::persistentDataPath() + "/" + osDir + "/Lua";
}

std::string LuaConst::zbsDir() {
    if (!zbsDir_.empty()) return zbsDir_;
    // With luaResDir() at "/d/Android/Lua" this gives "/d/Android/Lua/mobdebug/".
    return luaResDir() + "/mobdebug/";
}

void LuaConst::Reset() {
    osDir = "Android";
    openLuaSocket = false;
    openLuaDebugger = false;
    luaResDir_.clear();
    zbsDir_.clear();
}

std::string LuaConfig::ukuaDir() {
    return engine::Application::dataPath() + "/ormek/Modules/LuaManagerModule/Script/ukua";
}

} // namespace ormek
