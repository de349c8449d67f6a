-- Ardour's headless Lua host (ardour7-lua) plays a test phrase through Orrelin
-- and exports what comes out. Driven by ardour_hosts_orrelin.sh, which passes:
--   ORRELIN_SESSION_DIR  a new folder for the session
--   ORRELIN_PHRASE_DIR   the phrase as two mono 32-bit float WAV files,
--                        phrase%L.wav and phrase%R.wav, at 48 kHz
--   ORRELIN_PHRASE_FRAMES  their length in samples
--   ORRELIN_PLUGIN       the plug-in's name (VST3) or URI (LV2)
--   ORRELIN_FORMAT       VST3 or LV2
--   ORRELIN_PRESET       the program to select by name
--   ORRELIN_EXPORT_PRESET  the id of the export preset (32-bit float WAV)
--   ORRELIN_STEP         the step to take, below
-- and for LV2:
--   ORRELIN_AUTOMATION_SWITCH  the sample at which the automation of Pitch
--                        Ratio moves from 1 to 2
--   ORRELIN_SAVED_VALUES  "name<TAB>value" lines, controls set before saving
-- Each step writes its files into the session folder, the one named last when
-- its work is done:
--   create    the session, its track holding the phrase: created.txt
--   play      Orrelin on the track, the program selected: controls.txt (each
--             control's name, value and range as Ardour shows it then),
--             dry.wav (Dry/Wet at 0), wet.wav (pitch ratio 2, all wet, no
--             detune or pitch drift), the session saved, done.txt
--   automate  (LV2) Pitch Ratio automated: automated.wav; the saved values
--             set: saved-controls.txt; the session saved, automated.txt
--   reload    (LV2) the saved session loaded: reloaded-controls.txt,
--             reloaded-automation.txt (Pitch Ratio's automation state and its
--             values at 1 s and 2.5 s), reloaded.txt

local sessionDir = os.getenv ("ORRELIN_SESSION_DIR")
local phraseDir = os.getenv ("ORRELIN_PHRASE_DIR")
local frames = tonumber (os.getenv ("ORRELIN_PHRASE_FRAMES"))
local format = os.getenv ("ORRELIN_FORMAT")
-- Ardour names the session's interchange folder after the session's folder.
local sessionName = string.match (sessionDir, "([^/]+)/*$")
local superclockPerSample = 282240000 // 48000

local function fail (message)
	io.stderr:write ("ardour_session.lua: " .. message .. "\n")
	io.stderr:flush ()
	os.exit (1)
end

local function readFile (path)
	local file = assert (io.open (path, "r"))
	local text = file:read ("a")
	file:close ()
	return text
end

local function writeFile (path, text)
	local file = assert (io.open (path, "w"))
	file:write (text)
	file:close ()
end

-- Replaces the first literal `old` in `text`, or fails when it is missing.
local function replaceOnce (text, old, new, what)
	local from, to = string.find (text, old, 1, true)
	if not from then fail ("the session file holds no " .. what) end
	return string.sub (text, 1, from - 1) .. new .. string.sub (text, to + 1)
end

-- A region as Ardour writes one: whole-file in the region list, or placed in a
-- playlist. Fades are off, so the phrase reaches the plug-in bit for bit.
local function regionXml (id, name, wholeFile)
	local length = string.format ("a%d@a0", frames * superclockPerSample)
	return '<Region name="' .. name .. '" muted="0" opaque="1" locked="0" video-locked="0" automatic="'
		.. wholeFile .. '" whole-file="' .. wholeFile .. '" import="0" external="0" sync-marked="0"'
		.. ' left-of-split="0" right-of-split="0" hidden="0" position-locked="0" valid-transients="0"'
		.. ' start="a0" length="' .. length .. '" sync-position="a0" ancestral-start="a0"'
		.. ' ancestral-length="a0@a0" stretch="1" shift="1" layering-index="0" tags="" contents="0"'
		.. ' envelope-active="0" default-fade-in="0" default-fade-out="0" fade-in-active="0"'
		.. ' fade-out-active="0" scale-amplitude="1" id="' .. id .. '" type="audio" first-edit="nothing"'
		.. ' source-0="90001" source-1="90002" master-source-0="90001" master-source-1="90002" channels="2"/>'
end

-- Ardour 7.3's Lua cannot import a sound file, so the phrase goes into the
-- saved session by hand: two sources, a whole-file region and the region in
-- the track's playlist. Transport and monitor fades are turned off too.
local function placePhrase (sessionFile, audioFiles)
	os.execute ('cp "' .. phraseDir .. '/phrase%L.wav" "' .. phraseDir .. '/phrase%R.wav" "' .. audioFiles .. '/"')
	local xml = readFile (sessionFile)
	xml = replaceOnce (xml, "<Sources/>", "<Sources>\n"
		.. '    <Source name="phrase%L.wav" type="audio" flags="" id="90001" captured-for="phrase" channel="0" origin="" gain="1"/>\n'
		.. '    <Source name="phrase%R.wav" type="audio" flags="" id="90002" captured-for="phrase" channel="0" origin="" gain="1"/>\n'
		.. "  </Sources>", "empty source list")
	xml = replaceOnce (xml, "<Regions/>", "<Regions>\n    " .. regionXml (90003, "phrase", 1) .. "\n  </Regions>",
		"empty region list")
	local playlist = string.match (xml, '<Playlist [^>]-name="phrase"[^>]-/>')
	if not playlist then fail ("no empty playlist for the track") end
	xml = replaceOnce (xml, playlist, string.sub (playlist, 1, -3) .. ">\n      "
		.. regionXml (90004, "phrase.1", 0) .. "\n    </Playlist>", "playlist")
	for _, option in ipairs ({ "use-transport-fades", "use-monitor-fades", "use-region-fades" }) do
		xml = replaceOnce (xml, '<Option name="' .. option .. '" value="1"/>',
			'<Option name="' .. option .. '" value="0"/>', option)
	end
	writeFile (sessionFile, xml)
end

local function findControl (automatable, wanted)
	for parameter in automatable:all_automatable_params ():iter () do
		local control = automatable:automation_control (parameter, false)
		if not control:isnil () and control:name () == wanted then return control end
	end
	fail ("no control named " .. wanted)
end

-- What each control reads and its range, as "name<TAB>value<TAB>lower<TAB>upper" lines.
local function writeControls (automatable, path)
	local lines = {}
	for parameter in automatable:all_automatable_params ():iter () do
		local control = automatable:automation_control (parameter, false)
		if not control:isnil () then
			local range = control:desc ()
			table.insert (lines, string.format ("%s\t%.9g\t%.9g\t%.9g", control:name (), control:get_value (),
				range.lower, range.upper))
		end
	end
	writeFile (path, table.concat (lines, "\n") .. "\n")
end

-- The sum of what the controls read, to see when a load has reached them.
local function controlsSum (automatable)
	local sum = 0
	for parameter in automatable:all_automatable_params ():iter () do
		local control = automatable:automation_control (parameter, false)
		if not control:isnil () then sum = sum + control:get_value () end
	end
	return sum
end

-- A VST3 plug-in reports a new program's values to Ardour's controls through
-- the message loop, and Ardour sets an LV2 preset's port values from its own
-- thread; a loaded machine may run either late: waits up to 5 s for them.
local function waitForControlsToChange (automatable, before)
	for _ = 1, 50 do
		if controlsSum (automatable) ~= before then return end
		ARDOUR.LuaAPI.usleep (100000)
	end
end

-- Either format's control bears the parameter's name; a VST3 host speaks
-- normalised values, an LV2 host the plain ones.
local function setParameter (automatable, name, normalised, plain)
	local value = format == "VST3" and normalised or plain
	findControl (automatable, name):set_value (value, PBD.GroupControlDisposition.NoGroup)
end

-- Plays the start of the session once and returns to it, so that the track's
-- disk reader holds the phrase before an export begins; without it an export
-- right after loading sometimes comes out silent.
local function primeTheTrack ()
	Session:request_locate (0, false, ARDOUR.LocateTransportDisposition.MustStop, ARDOUR.TransportRequestSource.TRS_UI)
	ARDOUR.LuaAPI.usleep (300000)
	Session:request_roll (ARDOUR.TransportRequestSource.TRS_UI)
	ARDOUR.LuaAPI.usleep (500000)
	Session:request_stop (false, false, ARDOUR.TransportRequestSource.TRS_UI)
	ARDOUR.LuaAPI.usleep (300000)
	Session:request_locate (0, false, ARDOUR.LocateTransportDisposition.MustStop, ARDOUR.TransportRequestSource.TRS_UI)
	ARDOUR.LuaAPI.usleep (500000)
end

local function exportAs (name)
	primeTheTrack ()
	print ("exporting " .. name) io.stdout:flush ()
	local export = Session:simple_export ()
	export:set_name (name)
	export:set_folder (sessionDir)
	export:set_range (0, frames)
	if not export:set_preset (os.getenv ("ORRELIN_EXPORT_PRESET")) then fail ("no export preset") end
	if not export:check_outputs () then fail ("the export has no outputs") end
	if not export:run_export () then fail ("the export of " .. name .. " failed") end
	print ("exported " .. name) io.stdout:flush ()
end

-- Lets the engine run a few cycles, so that parameter changes reach the plug-in.
local function settle () ARDOUR.LuaAPI.usleep (300000) end


-- Pitch Ratio follows its automation: 1 until the given sample, then 2.
local function automatePitchRatio (automatable, switchAt)
	local control = findControl (automatable, "Pitch Ratio")
	local list = control:alist ()
	list:clear_list ()
	list:add (Temporal.timepos_t (0), 1.0, false, false)
	list:add (Temporal.timepos_t (switchAt), 1.0, false, false)
	list:add (Temporal.timepos_t (switchAt + 480), 2.0, false, false)
	control:set_automation_state (ARDOUR.AutoState.Play)
end

local function setValuesToSave (automatable)
	for name, value in string.gmatch (os.getenv ("ORRELIN_SAVED_VALUES") or "", "([^\t\n]+)\t([^\n]+)") do
		findControl (automatable, name):set_value (tonumber (value), PBD.GroupControlDisposition.NoGroup)
	end
end

local function saveSession () Session:save_state ("", false, false, false, false, false) end

-- Each step is a run of Ardour of its own: loading a session after closing
-- one in the same run crashes Ardour 7.3's interpreter now and then, as its
-- engine restarts, whatever the plug-in.

-- A session with a stereo track holding the phrase.
local function create ()
	if not create_session (sessionDir, sessionName, 48000) then fail ("cannot create a session") end
	local tracks = Session:new_audio_track (2, 2, nil, 1, "phrase", ARDOUR.PresentationInfo.max_order,
		ARDOUR.TrackMode.Normal, true)
	if tracks:size () ~= 1 then fail ("cannot add a stereo track") end
	saveSession ()
	close_session ()
	placePhrase (sessionDir .. "/" .. sessionName .. ".ardour",
		sessionDir .. "/interchange/" .. sessionName .. "/audiofiles")
	writeFile (sessionDir .. "/created.txt", "done\n")
end

local function loadTrack ()
	if not load_session (sessionDir, sessionName) then fail ("cannot load the session") end
	local track = Session:route_by_name ("phrase")
	if track:isnil () then fail ("no track after loading") end
	return track
end

-- The session's plug-in, as a session saved with it holds it.
local function loadPlugin ()
	local processor = loadTrack ():nth_plugin (0)
	if processor:isnil () then fail ("no plug-in on the track of the saved session") end
	return processor:to_automatable ()
end

local function play ()
	local track = loadTrack ()
	local regions = track:to_track ():playlist ():region_list ():size ()
	if regions ~= 1 then fail ("the track holds " .. regions .. " regions, not the phrase") end

	local processor = ARDOUR.LuaAPI.new_plugin (Session, os.getenv ("ORRELIN_PLUGIN"), ARDOUR.PluginType[format], "")
	if processor:isnil () then fail ("Ardour finds no " .. format .. " plug-in " .. os.getenv ("ORRELIN_PLUGIN")) end
	track:add_processor_by_index (processor, 0, nil, true)
	local plugin = processor:to_insert ():plugin (0)
	local automatable = processor:to_automatable ()

	local preset = plugin:preset_by_label (os.getenv ("ORRELIN_PRESET"))
	if not preset or not preset.valid then fail ("no preset " .. os.getenv ("ORRELIN_PRESET")) end
	if preset.user then fail ("Ardour takes the program " .. preset.label .. " for a user preset") end
	local beforeLoad = controlsSum (automatable)
	if not plugin:load_preset (preset) then fail ("cannot load the preset") end
	waitForControlsToChange (automatable, beforeLoad)
	settle ()
	writeControls (automatable, sessionDir .. "/controls.txt")

	setParameter (automatable, "Dry / Wet Mix", 0.0, 0.0)
	settle ()
	exportAs ("dry")

	-- All wet at a ratio of 2, without the detune and the drifts that bend the pitch.
	setParameter (automatable, "Dry / Wet Mix", 1.0, 100.0)
	setParameter (automatable, "Pitch Ratio", 1.0, 2.0)
	setParameter (automatable, "Fine Detune", 0.5, 0.0)
	setParameter (automatable, "Fine Detune Attenurandomizer", 0.5, 0.0)
	setParameter (automatable, "LC Clock Drift", 0.0, 0.0)
	settle ()
	exportAs ("wet")
	saveSession ()

	writeFile (sessionDir .. "/done.txt", "done\n")
	close_session ()
end

-- What a session keeps of an LV2 plug-in beyond the wet export: an automation
-- that plays, and values that outlive saving.
local function automate ()
	local automatable = loadPlugin ()
	automatePitchRatio (automatable, tonumber (os.getenv ("ORRELIN_AUTOMATION_SWITCH")))
	settle ()
	exportAs ("automated")
	setValuesToSave (automatable)
	settle ()
	writeControls (automatable, sessionDir .. "/saved-controls.txt")
	saveSession ()
	writeFile (sessionDir .. "/automated.txt", "done\n")
	close_session ()
end

local function reload ()
	local automatable = loadPlugin ()
	writeControls (automatable, sessionDir .. "/reloaded-controls.txt")
	local control = findControl (automatable, "Pitch Ratio")
	local state = control:automation_state () == ARDOUR.AutoState.Play and "Play" or tostring (control:automation_state ())
	writeFile (sessionDir .. "/reloaded-automation.txt", string.format ("%s\t%.9g\t%.9g\n", state,
		control:alist ():eval (Temporal.timepos_t (48000)), control:alist ():eval (Temporal.timepos_t (120000))))
	writeFile (sessionDir .. "/reloaded.txt", "done\n")
	close_session ()
end

-- Any error ends the interpreter at once, with a message, instead of leaving
-- it waiting.
local function main ()
	local steps = { create = create, play = play, automate = automate, reload = reload }
	local step = steps[os.getenv ("ORRELIN_STEP")]
	if not step then fail ("no step " .. tostring (os.getenv ("ORRELIN_STEP"))) end
	AudioEngine:set_backend ("None (Dummy)", "", "")
	step ()
end

local ok, message = pcall (main)
if not ok then fail (tostring (message)) end
