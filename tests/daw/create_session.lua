-- Makes a 48 kHz session with one mono track "Drum" and the plug-in on it, and
-- prints the latency the plug-in reported to Ardour.
-- Arguments: session folder, session name, "LV2" or "VST3", LV2 URI or VST3 class id.
local folder, name, format, id = arg[1], arg[2], arg[3], arg[4]

AudioEngine:set_backend("None (Dummy)", "", "")
local session = create_session(folder, name, 48000)
assert(session, "cannot create the session")

local track = session:new_audio_track(1, 2, nil, 1, "Drum", ARDOUR.PresentationInfo.max_order,
                                      ARDOUR.TrackMode.Normal, true):front()
local plugin = ARDOUR.LuaAPI.new_plugin(session, id, ARDOUR.PluginType[format], "")
assert(not plugin:isnil(), "Ardour does not know the plug-in " .. id)
assert(track:add_processor_by_index(plugin, 0, nil, true), "cannot add the plug-in")
print("latency " .. plugin:signal_latency())

session:save_state("", false, false, false, false, false)
close_session()
print("done")
