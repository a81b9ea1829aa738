-- Opens the session and saves it again, so that Ardour writes the plug-in's
-- state from the instance it restored. Arguments: session folder, session name.
AudioEngine:set_backend("None (Dummy)", "", "")
local session = load_session(arg[1], arg[2])
assert(session, "cannot open the session")
session:save_state("", false, false, false, false, false)
close_session()
print("done")
