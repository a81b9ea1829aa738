-- Opens the session, sets one control of the track's plug-in through Ardour's
-- own automation control, and saves the session.
-- Arguments: session folder, session name, control name, value.
local folder, name, control, value = arg[1], arg[2], arg[3], tonumber(arg[4])

AudioEngine:set_backend("None (Dummy)", "", "")
local session = load_session(folder, name)
assert(session, "cannot open the session")

local plugin = session:route_by_name("Drum"):nth_plugin(0)
assert(not plugin:isnil(), "the track has no plug-in")
local automatable = plugin:to_automatable()
local found = nil
for _, parameter in ipairs(automatable:all_automatable_params():table()) do
  local c = automatable:automation_control(parameter)
  if c:name() == control then found = c end
end
assert(found, "the plug-in has no control " .. control)
found:set_value(value, PBD.GroupControlDisposition.NoGroup)

-- The plug-in takes the value at the start of a processing cycle; the saved
-- state must hold it, so let the engine run a few cycles first.
local cycles, waits, last = 0, 0, AudioEngine:processed_samples()
while cycles < 3 do
  ARDOUR.LuaAPI.usleep(5000)
  waits = waits + 1
  assert(waits < 6000, "the engine does not process")
  local now = AudioEngine:processed_samples()
  if now ~= last then cycles, last = cycles + 1, now end
end
print("value " .. found:get_value())

session:save_state("", false, false, false, false, false)
close_session()
print("done")
