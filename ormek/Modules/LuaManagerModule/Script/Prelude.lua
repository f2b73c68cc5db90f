-- The host's prelude: runs before anything else once the framework's classes are bound.
-- Looper carries the frame events that the per-frame driver raises; scripts subscribe with
-- Looper.Add("Update", fn) and leave with Looper.Remove("Update", fn). A handler that raises
-- an error is reported and stays subscribed; the others still run.

Looper = Looper or {}
local handlers = { Update = {}, LateUpdate = {}, FixedUpdate = {} }

function Looper.Add(event, fn)
    local list = assert(handlers[event], "no frame event " .. tostring(event))
    list[#list + 1] = fn
end

function Looper.Remove(event, fn)
    local list = handlers[event] or {}
    for i = #list, 1, -1 do
        if list[i] == fn then table.remove(list, i) end
    end
end

local function raise(event, ...)
    local list = handlers[event]
    for i = 1, #list do
        local ok, err = xpcall(list[i], debug.traceback, ...)
        if not ok then Debug.LogError("LUA ERROR: " .. tostring(err)) end
    end
end

function Looper.Update(dt) raise("Update", dt) end
function Looper.LateUpdate() raise("LateUpdate") end
function Looper.FixedUpdate(dt) raise("FixedUpdate", dt) end

-- The host itself, for scripts.
LuaManager = ormek.LuaManagerModule.Instance()
