-- Objects crossing the boundary: weak handles, typed arguments, errors both ways.

Test("ObjectsReadTheirPropertiesAndMethods", function()
    local go = GameObject.New("Probe")
    ExpectEq(go.name, "Probe", "name")
    go.name = "Renamed"
    ExpectEq(go.name, "Renamed", "renamed")
    local child = GameObject.New("Child", go.transform)
    ExpectEq(go.transform.childCount, 1, "child count")
    ExpectEq(go.transform:Find("Child").gameObject, child, "found the same object")
    ExpectEq(child.transform.parent.gameObject.name, "Renamed", "parent")
    go.transform.localPosition = Vector3.New(1, 2, 3)
    ExpectEq(go.transform.localPosition.y, 2, "position")
    Expect(go.transform:GetChild(0) == child.transform, "boxes compare by object")
end)

Test("ADestroyedObjectIsAClearError", function()
    local go = GameObject.New("Doomed")
    local t = go.transform
    Object.DestroyImmediate(go)
    Expect(Object.IsNull(go), "reads as null")
    ExpectError(function() return go.name end, "destroyed GameObject")
    ExpectError(function() t:Find("x") end, "destroyed Transform")
    ExpectEq(tostring(go), "GameObject: destroyed")
end)

Test("DestroyAtTheEndOfTheFrame", function()
    local go = GameObject.New("Later")
    Object.Destroy(go)
    Expect(not Object.IsNull(go), "alive until the frame ends")
    Frames(1)
    Expect(Object.IsNull(go), "gone after the frame")
end)

Test("MissingAndWrongArgumentsAreLuaErrors", function()
    local go = GameObject.New("Args")
    ExpectError(function() go.transform:SetParent(go) end, "bad argument #2")
    ExpectError(function() Object.Destroy(nil) end, "Object expected, got nil")
    ExpectError(function() go:SetActive("yes") end, "boolean expected, got string")
    ExpectError(function() go.transform.localPosition = 5 end, "Vector3 expected, got number")
    ExpectError(function() go.nosuch = 1 end, "cannot set field 'nosuch'")
    ExpectEq(go.nosuch, nil, "unknown fields read as nil")
end)

Test("ValuesAreCopiesOwnedByLua", function()
    local v = Vector3.New(1, 2, 3)
    v.x = 10
    ExpectEq(v.x, 10, "value field")
    local w = v:Add(Vector3.New(1, 1, 1))
    ExpectEq(w.z, 4, "sum")
    ExpectEq(v.z, 3, "unchanged")
    ExpectNear(Vector3.New(3, 4, 0).magnitude, 5)
end)

Test("ModulesAreWeakHandles", function()
    local host = ormek.LuaManagerModule.Instance()
    ExpectEq(host.ModuleName, "LuaManagerModule")
    ExpectEq(host.State, 3, "started")
    Expect(ormek.Manager_ManagerModel.Instance():HasModule("TimerModule"), "timer module runs")
end)

Test("CallbacksRunOnTheMainLoopAndErrorsStayInside", function()
    local host = ormek.LuaManagerModule.Instance()
    local fired = 0
    ormek.Manager_ManagerModel.Instance():GetModule("LuaManagerModule")
    -- A timer of the host module is not there: the forwarder reports and gives 0.
    ExpectEq(host:VP(0, function() fired = fired + 1 end), 0, "no timer component")
    Looper.Add("Update", function() fired = fired + 1 error("handler fails") end)
    Frames(3)
    Expect(fired >= 2, "the failing handler kept running each frame")
end)

Test("EventModuleListenersInLua", function()
    Frames(1) -- the event module starts at the end of a frame
    local got = {}
    local h = ormek.EventModule.Add("score", function(a, b) got[#got + 1] = a .. ":" .. tostring(b) end)
    ormek.EventModule.OnTrigger("score", { 42, "x" })
    ormek.EventModule.OnTrigger("other", { 1 })
    ExpectEq(table.concat(got, " "), "42:x")
    Expect(ormek.EventModule.Remove(h), "removed")
    ormek.EventModule.OnTrigger("score", { 7 })
    ExpectEq(#got, 1, "no longer called")
    ExpectEq(ormek.EventModule.Remove(h), false, "a second removal finds nothing")
end)

Test("RoutinesRunFromScripts", function()
    local zipless = LuaHelpTools.UnzipFile("not a zip", "/nonexistent-out", "", nil)
    ExpectEq(tostring(zipless):sub(1, 7), "Routine")
    ormek.Coroutines.Start(zipless) -- a bad archive ends the routine with its error logged
    Frames(2)
    ExpectError(function() ormek.Coroutines.Start(nil) end, "Routine expected, got nil")
end)
