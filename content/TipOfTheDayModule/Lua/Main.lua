-- Tip of the day: a few seconds after the game has started, a tip from the language table
-- shows in the common tips view for five seconds. Each start shows the next tip; the place in
-- the list is kept in the player's preferences.
TipOfTheDayModule = {}
local M = TipOfTheDayModule

M.Tips = { "Tip Steer", "Tip Edge", "Tip Bomb" }
M.Delay = 3        -- seconds after start
M.ShowSeconds = 5
M.PrefKey = "TipOfTheDayNext"

function M.New(module)
    M.module = module
end

function M.Load()
    M.module:AddComp("ormek", "Module_TimerComp", {})
end

function M.LoadEnd()
    return true
end

-- The tip for this start, and the place of the next one.
function M.NextTip()
    local index = PlayerPrefs.GetInt(M.PrefKey, 0) % #M.Tips
    PlayerPrefs.SetInt(M.PrefKey, index + 1)
    return M.Tips[index + 1]
end

function M.Show(key)
    local text = ormek.LanguageModule.GetStatement(key)
    Debug.Log("TipOfTheDay: " .. key)
    ormek.CommonModule.ShowTips(text, M.ShowSeconds)
end

function M.Start()
    local key = M.NextTip()
    M.module:VP(M.Delay, function() M.Show(key) end)
end

function M.Close()
    M.module = nil
end
