-- Drives Ardour (headless, ardour7-lua) with both formats of Brulk Bass, each on a MIDI track of its own
-- named after its format, and writes what the host holds into a report of tab-separated lines.
--   ardour7-lua session.lua presets SESSION_FOLDER SESSION_NAME REPORT KEPT_PRESET
--     Creates the session, loads every factory preset through the host's preset call (a "loading"
--     line goes out first, so that a load that never returns can be named), leaves both plug-ins
--     on KEPT_PRESET and saves the session.
--   ardour7-lua session.lua reopen SESSION_FOLDER SESSION_NAME REPORT SAMPLES
--     Opens the saved session again and bounces each track's MIDI region through its plug-in.
-- The VST3's parameters are read with the host's own call, get_processor_param, which gives a VST3's
-- values normalised (0..1). The LV2's are patch properties, not control ports: that call does not
-- reach them and Ardour's Lua has no other, so they are read from the state that Ardour saves for the
-- plug-in, in a snapshot of the session.

local mode, folder, name, report_path, extra = arg[1], arg[2], arg[3], arg[4], arg[5]
local report = assert (io.open (report_path, "w"))
report:setvbuf ("line")

local function say (...)
	report:write (table.concat ({ ... }, "\t") .. "\n")
end

local formats = { "LV2", "VST3" }

-- Saves a snapshot of the session (or, without a label, the session itself) and says under which name.
local function save (label)
	local snap = label and string.format ("snapshot-%s", label:gsub ("[^%w]", "-")) or name
	assert (Session:save_state (label and snap or "", false, false, false, false, false) == 0, "cannot save " .. snap)
	return snap
end

local function snapshot (label)
	say ("snapshot", label, save (label))
end

local function vst3_values (plugin, label)
	for i = 0, plugin.plug:parameter_count () - 1 do
		if plugin.plug:parameter_is_input (i) and plugin.plug:parameter_is_control (i) then
			local value = ARDOUR.LuaAPI.get_processor_param (plugin.proc, i, true)
			say ("value", label, plugin.plug:parameter_label (i), string.format ("%.9g", value))
		end
	end
end

local function plugin_on (route)
	local proc = route:nth_plugin (0)
	assert (not proc:isnil (), "no plug-in on the track " .. route:name ())
	return { route = route, proc = proc, plug = proc:to_insert ():plugin (0) }
end

AudioEngine:set_backend ("None (Dummy)", "", "")

if mode == "presets" then
	assert (create_session (folder, name, 48000), "cannot create the session")

	local plugins = {}
	for _, format in ipairs (formats) do
		local found = {}
		for info in ARDOUR.LuaAPI.list_plugins ():iter () do
			if info.name == "Brulk Bass" and info.type == ARDOUR.PluginType[format] then
				table.insert (found, info)
			end
		end
		assert (#found == 1, string.format ("Ardour lists %d %s plug-ins named Brulk Bass", #found, format))
		say ("plugin", format, found[1].path)

		local tracks = Session:new_midi_track (ARDOUR.ChanCount (ARDOUR.DataType ("midi"), 1), ARDOUR.ChanCount (ARDOUR.DataType ("audio"), 2),
			true, found[1], nil, nil, 1, format, ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true)
		assert (tracks:size () == 1, "cannot add the " .. format .. " track")
		plugins[format] = plugin_on (tracks:front ())
		plugins[format].info = found[1]
	end

	local kept = {}
	for _, format in ipairs (formats) do
		local plugin = plugins[format]
		for preset in plugin.info:get_presets (false):iter () do
			-- The LV2 also lists the framework's own program, which no preset file stands for.
			if preset.label ~= "Init Patch" then
				say ("loading", format, preset.label)
				local ok = plugin.plug:load_preset (preset)
				say ("loaded", format, preset.label, ok and "ok" or "failed")
				if format == "VST3" then
					vst3_values (plugin, preset.label)
				else
					snapshot (preset.label)
				end
				if preset.label == extra then
					kept[format] = preset
				end
			end
		end
	end

	for _, format in ipairs (formats) do
		assert (kept[format], "the " .. format .. " has no preset named " .. extra)
		assert (plugins[format].plug:load_preset (kept[format]), "cannot load " .. extra .. " into the " .. format .. " again")
	end
	vst3_values (plugins.VST3, "saved")
	snapshot ("saved")
	save ()

elseif mode == "reopen" then
	assert (load_session (folder, name), "cannot open the saved session")

	local plugins = {}
	for _, format in ipairs (formats) do
		local route = Session:route_by_name (format)
		assert (not route:isnil (), "the reopened session has no track " .. format)
		plugins[format] = plugin_on (route)
	end
	vst3_values (plugins.VST3, "reopened")
	-- A snapshot of another name would copy the MIDI files: the session itself is saved again.
	say ("snapshot", "reopened", save ())

	for _, format in ipairs (formats) do
		local track = plugins[format].route:to_track ()
		assert (track:playlist ():n_regions () == 1, "the " .. format .. " track has no MIDI region")
		local region = track:bounce_range (0, tonumber (extra), ARDOUR.InterThreadInfo (), plugins[format].proc, true, "bounce-" .. format)
		assert (not region:isnil (), "cannot bounce the " .. format .. " track")
		say ("bounce", format, region:name ())
	end
else
	error ("unknown mode " .. tostring (mode))
end

close_session ()
say ("done")
