-- A small test runner for cases written in Lua. A case file declares its cases with
-- Test(name, fn); the host runs one case in a coroutine, resuming it once per frame, so a
-- case may wait for frames with Frames(n) or WaitUntil(pred). Failures are collected and
-- handed to the C++ side, which reports them through GoogleTest.
local Runner = { cases = {}, failures = {} }

local function where(level)
    local info = debug.getinfo(level + 1, "Sl")
    return info and (info.short_src .. ":" .. tostring(info.currentline)) or "?"
end

local function fail(msg, level)
    Runner.failures[#Runner.failures + 1] = where((level or 1) + 1) .. ": " .. msg
end

function Test(name, fn)
    Runner.cases[name] = fn
end

function Expect(cond, msg)
    if not cond then fail(msg or "expectation failed", 2) end
    return cond
end

function ExpectEq(actual, expected, msg)
    if actual ~= expected then
        fail(string.format("%s: expected %s, got %s", msg or "value", tostring(expected),
            tostring(actual)), 2)
        return false
    end
    return true
end

function ExpectNear(actual, expected, eps, msg)
    if type(actual) ~= "number" or math.abs(actual - expected) > (eps or 1e-5) then
        fail(string.format("%s: expected %s, got %s", msg or "value", tostring(expected),
            tostring(actual)), 2)
    end
end

-- FN must raise an error whose text contains PATTERN (plain text).
function ExpectError(fn, pattern, msg)
    local ok, err = pcall(fn)
    if ok then
        fail((msg or "call") .. ": no error raised", 2)
    elseif pattern and not string.find(tostring(err), pattern, 1, true) then
        fail(string.format("%s: error %q lacks %q", msg or "call", tostring(err), pattern), 2)
    end
    return err
end

function Frames(n)
    for _ = 1, n or 1 do coroutine.yield() end
end

function WaitUntil(pred, frames)
    for _ = 1, frames or 300 do
        if pred() then return true end
        coroutine.yield()
    end
    return pred()
end

function Runner.Begin(name)
    local fn = Runner.cases[name]
    if not fn then return "no case " .. tostring(name) end
    Runner.co = coroutine.create(fn)
    return nil
end

-- "running" while the case waits for frames, "done" when it ended (errors count as failures).
function Runner.Step()
    local ok, err = coroutine.resume(Runner.co)
    if not ok then
        Runner.failures[#Runner.failures + 1] = "error: " .. debug.traceback(Runner.co, tostring(err))
        return "done"
    end
    return coroutine.status(Runner.co) == "dead" and "done" or "running"
end

function Runner.Failures()
    return table.concat(Runner.failures, "\n")
end

return Runner
