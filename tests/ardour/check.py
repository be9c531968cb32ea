#!/usr/bin/env python3
"""The Ardour test's side outside the DAW: the notes it plays, the MIDI region it adds to the saved
session, and the checks of what session.lua reported and Ardour saved or bounced.

  check.py notes SMF                     writes the notes; prints how many samples to bounce
  check.py region SESSION_FILE SMF       adds a region of the SMF to each MIDI track's playlist
  check.py presets TABLE PRESET_FOLDER SESSION_FOLDER REPORT
  check.py reopen TABLE PRESET_FOLDER SESSION_FOLDER SAVED_REPORT REOPENED_REPORT KEPT_PRESET
  check.py render SESSION_FOLDER REOPENED_REPORT RENDERER SMF KEPT_PRESET SCRATCH

Each check prints one line per fault and exits with status 1 if there was any.
"""

import glob
import os
import re
import shutil
import struct
import subprocess
import sys
import xml.etree.ElementTree as ET

RATE = 48000
SAMPLES_PER_BEAT = RATE // 2  # Ardour's new sessions play at 120 beats a minute
PPQN = 960

# (start, length) in beats, key, velocity: overlapping notes, and starts and ends that fall inside
# the blocks rather than on their edges. Nothing plays in the first quarter of a second: the
# renderer's instrument starts from the default settings and ramps to the preset's over 20 ms,
# where the one in Ardour has long stood at them.
NOTES = [
    (0.5, 0.75, 36, 100),
    (1.5, 0.5, 43, 80),
    (1.8, 0.9, 48, 127),
    (3.05, 0.3, 31, 60),
]
BOUNCED_BEATS = 4
BOUNCE_BLOCK = 8192  # Ardour 7 bounces a track in blocks of this many samples

# A value the host reads back may differ from the preset file's by float rounding only.
PLAIN_TOLERANCE = 1e-5    # of the parameter's range
NORMALISED_TOLERANCE = 1e-5

faults = []


def fault(message):
    faults.append(message)
    print(message)


def finish(what):
    if faults:
        print(f"{len(faults)} fault(s) in {what}")
        sys.exit(1)
    print(f"ok: {what}")


# --- The parameters and the presets -------------------------------------------------------------

class Parameter:
    def __init__(self, ident, name, minimum, maximum, skew):
        self.id, self.name = ident, name
        self.minimum, self.maximum, self.skew = minimum, maximum, skew

    def normalised(self, value):
        """The host-side position of a value, as the framework's ranges compute it."""
        proportion = (value - self.minimum) / (self.maximum - self.minimum)
        proportion = min(1.0, max(0.0, proportion))
        return proportion if self.skew == 1 else proportion ** self.skew

    def plain_tolerance(self):
        return PLAIN_TOLERANCE * (self.maximum - self.minimum)


def read_table(path):
    """The instrument's parameter table, which the C++ tests check the plug-in against too."""
    number = r"\s*(-?[\d.]+)f?\s*"
    row = re.compile(r'\{\s*"(\w+)",\s*"([^"]+)",\s*Kind::\w+,' + ",".join([number] * 5) + r"\}")
    # The groups: id, name, minimum, maximum, interval, skew, default.
    table = [Parameter(m[1], m[2], float(m[3]), float(m[4]), float(m[6]))
             for m in row.finditer(open(path, encoding="utf-8").read())]
    if not table:
        sys.exit(f"no parameter rows in {path}")
    return table


def read_presets(folder):
    presets = {}
    for path in sorted(glob.glob(os.path.join(folder, "*.xml"))):
        name = os.path.splitext(os.path.basename(path))[0]
        presets[name] = {p.get("id"): float(p.get("value")) for p in ET.parse(path).getroot().iter("PARAM")}
    if not presets:
        sys.exit(f"no preset files in {folder}")
    return presets


def read_report(path):
    with open(path, encoding="utf-8") as report:
        return [line.rstrip("\n").split("\t") for line in report]


def vst3_values(report):
    """{label: {parameter name: value}} from the report's "value" lines."""
    values = {}
    for line in report:
        if line[0] == "value":
            values.setdefault(line[1], {})[line[2]] = float(line[3])
    return values


def snapshots(report):
    return {line[1]: line[2] for line in report if line[0] == "snapshot"}


# --- The LV2 state Ardour saves -----------------------------------------------------------------

BASE64 = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+"


def framework_base64(text):
    """Decodes the framework's own base64 ("SIZE.CHARS", six bits a character, lowest bits first)."""
    size, chars = text.split(".", 1)
    bits = 0
    for i, char in enumerate(chars):
        bits |= BASE64.index(char) << (6 * i)
    size = int(size)
    return bits.to_bytes(max(size, (6 * len(chars) + 7) // 8), "little")[:size]


def lv2_state(session, snapshot):
    """{parameter id: value} of the LV2 plug-in in a snapshot, from the state folder Ardour wrote."""
    root = ET.parse(os.path.join(session, snapshot + ".ardour")).getroot()
    route = next(r for r in root.iter("Route") if r.get("name") == "LV2")
    processor = next(p for p in route.iter("Processor") if p.get("type") == "lv2")
    state_folder = processor.find("lv2").get("state-dir")
    ttl = open(os.path.join(session, "plugins", processor.get("id"), state_folder, "state.ttl"), encoding="utf-8").read()
    block = framework_base64(re.search(r':StateString>\s*"([0-9]+\.[^"]*)"', ttl)[1])
    magic, length = struct.unpack("<II", block[:8])
    if magic != 0x21324356:
        raise ValueError(f"the LV2 state in {snapshot} is not an XML block")
    document = ET.fromstring(block[8:8 + length].decode("utf-8"))
    return {p.get("id"): float(p.get("value")) for p in document.iter("PARAM")}


# --- Comparisons --------------------------------------------------------------------------------

def compare_plain(table, where, got, want):
    for p in table:
        if p.id not in got:
            fault(f"{where}: no value for {p.id}")
        elif abs(got[p.id] - want[p.id]) > p.plain_tolerance():
            fault(f"{where}: {p.id} is {got[p.id]:.9g}, expected {want[p.id]:.9g}")


def compare_normalised(table, where, got, want):
    for p in table:
        if p.name not in got:
            fault(f"{where}: no parameter named '{p.name}'")
        elif abs(got[p.name] - p.normalised(want[p.id])) > NORMALISED_TOLERANCE:
            fault(f"{where}: '{p.name}' is {got[p.name]:.9g} (normalised), expected {p.normalised(want[p.id]):.9g}"
                  f" for {want[p.id]:.9g}")


def check_presets(table_path, preset_folder, session, report_path):
    table, presets, report = read_table(table_path), read_presets(preset_folder), read_report(report_path)
    for name, values in presets.items():
        missing = [p.id for p in table if p.id not in values]
        if missing:
            fault(f"the preset file {name} lacks {', '.join(missing)}")

    for fmt in ("LV2", "VST3"):
        loaded = {line[2]: line[3] for line in report if line[0] == "loaded" and line[1] == fmt}
        if set(loaded) != set(presets):
            fault(f"Ardour lists the {fmt} presets {sorted(loaded)}, expected {sorted(presets)}")
        for name, status in sorted(loaded.items()):
            if status != "ok":
                fault(f"Ardour could not load the {fmt} preset {name}")

    vst3, snaps = vst3_values(report), snapshots(report)
    for name in sorted(presets):
        if name in vst3:
            compare_normalised(table, f"VST3 after loading {name}", vst3[name], presets[name])
        if name in snaps:
            compare_plain(table, f"LV2 after loading {name}", lv2_state(session, snaps[name]), presets[name])
    finish(f"{len(presets)} presets of both formats loaded in Ardour")


def check_reopen(table_path, preset_folder, session, saved_path, reopened_path, kept):
    table, want = read_table(table_path), read_presets(preset_folder)[kept]
    saved, reopened = read_report(saved_path), read_report(reopened_path)

    before, after = vst3_values(saved)["saved"], vst3_values(reopened)["reopened"]
    compare_normalised(table, f"VST3 saved on {kept}", before, want)
    for p in table:
        if p.name in before and before[p.name] != after.get(p.name):
            fault(f"VST3 reopened: '{p.name}' is {after.get(p.name)}, was saved as {before[p.name]:.9g}")

    lv2_before = lv2_state(session, snapshots(saved)["saved"])
    compare_plain(table, f"LV2 saved on {kept}", lv2_before, want)
    lv2_after = lv2_state(session, snapshots(reopened)["reopened"])
    for ident, value in lv2_before.items():
        if lv2_after.get(ident) != value:
            fault(f"LV2 reopened: {ident} is {lv2_after.get(ident)}, was saved as {value:.9g}")
    finish(f"the session reopened with both plug-ins on {kept}")


# --- The notes, the region, the sound -----------------------------------------------------------

def write_notes(path):
    def vlq(n):
        out = [n & 0x7F]
        while n > 0x7F:
            n >>= 7
            out.append(0x80 | (n & 0x7F))
        return bytes(reversed(out))

    events = []
    for start, length, key, velocity in NOTES:
        events.append((round(start * PPQN), 1, bytes([0x90, key, velocity])))
        events.append((round((start + length) * PPQN), 0, bytes([0x80, key, 0x40])))
    events.sort(key=lambda e: e[:2])
    track, now = b"\x00\xff\x51\x03" + (500000).to_bytes(3, "big"), 0  # 120 beats a minute
    for tick, _, message in events:
        track += vlq(tick - now) + message
        now = tick
    track += b"\x00\xff\x2f\x00"
    with open(path, "wb") as smf:
        smf.write(b"MThd" + struct.pack(">IHHH", 6, 0, 1, PPQN) + b"MTrk" + struct.pack(">I", len(track)) + track)
    print(BOUNCED_BEATS * SAMPLES_PER_BEAT)


def add_region(path, smf):
    """Ardour's Lua has no call that makes a MIDI region, so the saved session gets one: the SMF as a
    source in the session's MIDI folder and a region of it from the start, on every MIDI playlist."""
    session = os.path.dirname(path)
    tree = ET.parse(path)
    root = tree.getroot()
    (interchange,) = os.listdir(os.path.join(session, "interchange"))
    midi_folder = os.path.join(session, "interchange", interchange, "midifiles")
    os.makedirs(midi_folder, exist_ok=True)
    next_id = int(root.get("id-counter"))
    for playlist in root.find("Playlists").iter("Playlist"):
        if playlist.get("type") != "midi":
            continue
        source_id, region_id, next_id = str(next_id), str(next_id + 1), next_id + 2
        file_name = f"notes-{source_id}.mid"
        shutil.copyfile(smf, os.path.join(midi_folder, file_name))
        ET.SubElement(root.find("Sources"), "Source", {"name": file_name, "take-id": "", "type": "midi", "flags": "", "id": source_id})
        ticks = BOUNCED_BEATS * 1920  # Ardour's beats have 1920 ticks
        ET.SubElement(playlist, "Region", {
            "name": "notes", "id": region_id, "type": "midi", "start": "b0", "length": f"b{ticks}@b0",
            "source-0": source_id, "master-source-0": source_id, "first-edit": "nothing", "opaque": "1"})
    root.set("id-counter", str(next_id))
    tree.write(path, encoding="UTF-8", xml_declaration=True)


def read_wav(path):
    """The samples of a 32-bit float WAV file, a sequence for each channel."""
    data = open(path, "rb").read()
    position, channels, frames = 12, None, None
    while position + 8 <= len(data):
        chunk, size = data[position:position + 4], struct.unpack("<I", data[position + 4:position + 8])[0]
        body = data[position + 8:position + 8 + size]
        if chunk == b"fmt ":
            tag, channels, _, _, _, bits = struct.unpack("<HHIIHH", body[:16])
            if (tag, bits) not in ((3, 32), (0xFFFE, 32)):
                raise ValueError(f"{path} is not 32-bit float")
        elif chunk == b"data":
            frames = struct.unpack(f"<{size // 4}f", body)
        position += 8 + size + (size & 1)
    return [frames[c::channels] for c in range(channels)]


def check_render(session, reopened_path, renderer, smf, kept, scratch):
    rendered = os.path.join(scratch, "rendered.wav")
    command = [renderer, smf, "--preset", kept, "--rate", str(RATE), "--format", "32f", "--channels", "2",
               "--block", str(BOUNCE_BLOCK), "-q", "-o", rendered]
    run = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    if run.returncode != 0:
        print(run.stdout, end="")
        fault(f"brulk-render failed (status {run.returncode}): {' '.join(command)}")
        finish("the render of the notes")
    reference = read_wav(rendered)
    last_note_off = round(max(s + l for s, l, _, _ in NOTES) * SAMPLES_PER_BEAT)

    bounces = {line[1]: line[2] for line in read_report(reopened_path) if line[0] == "bounce"}
    if set(bounces) != {"LV2", "VST3"}:
        fault(f"bounces of {sorted(bounces)} only")
    for fmt, region in sorted(bounces.items()):
        files = [glob.glob(os.path.join(session, "interchange", "*", "audiofiles", f"{region}%{side}.wav"))
                 for side in "LR"]
        if any(len(found) != 1 for found in files):
            fault(f"{fmt}: no bounced files for the region {region}")
            continue
        bounced = [read_wav(found[0])[0] for found in files]
        length = min(len(bounced[0]), len(reference[0]))
        if length < last_note_off:
            fault(f"{fmt}: only {length} samples to compare, the notes last {last_note_off}")
        if max(abs(s) for s in bounced[0][:length]) == 0:
            fault(f"{fmt}: the bounce is silent")
        worst, first = 0.0, None
        for channel in range(2):
            for i in range(length):
                difference = abs(bounced[channel][i] - reference[channel][i])
                if difference and first is None:
                    first = (channel, i)
                worst = max(worst, difference)
        if first is not None:
            fault(f"{fmt}: Ardour's bounce differs from brulk-render's from sample {first[1]} of channel {first[0]}"
                  f" on (largest difference {worst:.3g})")
        else:
            print(f"{fmt}: {length} samples of both channels equal brulk-render's, bit for bit")
        # The renderer stops once its sound has stayed below -90 dBFS for 0.1 s; Ardour's goes on.
        rest = max((abs(s) for channel in bounced for s in channel[length:]), default=0.0)
        if rest >= 10 ** (-90 / 20):
            fault(f"{fmt}: the bounce still sounds ({rest:.3g}) after brulk-render's render has ended")
    finish("bounces of both formats compared with brulk-render")


if __name__ == "__main__":
    command, args = sys.argv[1], sys.argv[2:]
    {
        "notes": write_notes,
        "region": add_region,
        "presets": check_presets,
        "reopen": check_reopen,
        "render": check_render,
    }[command](*args)
