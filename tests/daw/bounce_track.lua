-- Opens the session and renders the track "Drum" over the session range through
-- its plug-ins to its main outputs (a bounce, latency compensated by Ardour),
-- printing the file of each output channel. Arguments: session folder, session name.
-- Not an export: Debian's Ardour 7.3 exporter (ardour7-export and
-- Session:simple_export alike) aborts in about one run of five with a double
-- free in its own teardown (ExportGraphBuilder::reset), even for a session
-- without any plug-in; the bounce runs the same processors without it.
AudioEngine:set_backend("None (Dummy)", "", "")
local session = load_session(arg[1], arg[2])
assert(session, "cannot open the session")

local track = session:route_by_name("Drum"):to_track()
local region = track:bounce_range(session:current_start_sample(), session:current_end_sample(),
                                  ARDOUR.InterThreadInfo(), track:main_outs(), false, "render")
assert(not region:isnil(), "the bounce failed")
for i = 0, region:to_audioregion():n_channels() - 1 do
  print("file " .. region:source(i):to_filesource():path())
end
close_session()
print("done")
