-- The host's main script. Games start their script modules through the host (from C++ or
-- from their own scripts); the host itself only announces that it runs.
Debug.Log("LuaManagerModule Main")
