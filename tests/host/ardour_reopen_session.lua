-- Run by ardour7-lua (see ardour_reopens_a_session_of_the_earlier_lv2.sh):
-- opens a session, writes what its Orrelin's controls read, saves it again and
-- closes it. Environment:
--   ORRELIN_SESSION_DIR   the session's folder
--   ORRELIN_SESSION_NAME  its name (the .ardour file's)

local sessionDir = os.getenv ("ORRELIN_SESSION_DIR")

local function fail (message)
	print ("ardour_reopen_session.lua: " .. message) io.stdout:flush ()
	os.exit (1)
end

local function main ()
	AudioEngine:set_backend ("None (Dummy)", "", "")
	if not load_session (sessionDir, os.getenv ("ORRELIN_SESSION_NAME")) then fail ("cannot load the session") end
	-- The engine runs a while, so that the plug-in has taken its controls.
	ARDOUR.LuaAPI.usleep (1000000)
	local track = Session:route_by_name ("phrase")
	if track:isnil () then fail ("no track named phrase") end
	local processor = track:nth_plugin (0)
	if processor:isnil () then fail ("no plug-in on the track") end
	local automatable = processor:to_automatable ()
	local file = io.open (sessionDir .. "/controls.txt", "w")
	for parameter in automatable:all_automatable_params ():iter () do
		local control = automatable:automation_control (parameter, false)
		if not control:isnil () then file:write (string.format ("%s\t%.9g\n", control:name (), control:get_value ())) end
	end
	file:close ()
	Session:save_state ("", false, false, false, false, false)
	io.open (sessionDir .. "/done.txt", "w"):close ()
	close_session ()
end

local ok, message = pcall (main)
if not ok then fail (tostring (message)) end
