import os
import pathlib
import re
import subprocess
import sys
import threading

import numpy
import pytest

import brulk

EXAMPLES = pathlib.Path(__file__).resolve().parents[2] / "examples"


@pytest.mark.parametrize("keywords, arguments", [
    (dict(preset="Wobble", notes=[(0, 0.5, 36)]), ["--preset", "Wobble", "--note", "0,0.5,36"]),
    (dict(preset="poly stab", notes=[(0, 1, 40, 30), (0.25, 0.5, 52)], rate=44100, block=64, channels=1),
     ["--preset", "poly stab", "--note", "0,1,40,30", "--note", "0.25,0.5,52", "--rate", "44100", "--block", "64", "--channels", "1"]),
    (dict(midi=EXAMPLES / "glide.mid", patch=EXAMPLES / "squelch.xml", settings={"filter_cutoff": 400.0, "legato": True}, tail=0.3),
     [str(EXAMPLES / "glide.mid"), "--patch", str(EXAMPLES / "squelch.xml"), "--set", "filter_cutoff=400", "--set", "legato=on", "--tail", "0.3"]),
    (dict(preset="Noise Edge", notes=[(0.1, 0.4, 33)], tail=0.2),
     ["--preset", "Noise Edge", "--note", "0.1,0.4,33", "--tail", "0.2"]),
])
def test_the_samples_are_those_brulk_render_writes_as_32_bit_floats(keywords, arguments, rendered_by_tool):
    audio = brulk.render(**keywords)
    expected = rendered_by_tool(*arguments)

    assert audio.dtype == numpy.float32
    assert audio.shape == expected.shape
    assert audio.shape[0] > 1000
    assert numpy.array_equal(audio, expected)


@pytest.mark.parametrize("keywords, error, message", [
    (dict(notes=[(0, 0.5, 36)], preset="Wobbel"), ValueError,
     "no factory preset is called 'Wobbel'; the nearest are 'Wobble', 'Saw Bass', 'Wood Pluck' (see --list-presets)"),
    (dict(notes=[(0, 0.5, 36)], settings={"filter_cutof": 400}), ValueError,
     "unknown parameter 'filter_cutof' (did you mean 'filter_cutoff'?)"),
    (dict(notes=[(0, 0.5, 36)], settings={"filter_cutoff": 30000}), ValueError,
     "filter_cutoff=30000 is outside its range 20 to 20000"),
    (dict(notes=[(0, 0.5, 36)], rate=5), ValueError, "rate takes a whole number from 8000 to 384000, got '5'"),
    (dict(notes=[(0, 0.5, 36)], block=0.5), ValueError, "block takes a whole number from 1 to 65536, got '0.5'"),
    (dict(notes=[(0, 0.5, 200)]), ValueError, "a note has key 200; keys go from 0 to 127"),
    (dict(notes=[(0, -1, 36)]), ValueError, "a note lasts -1 s; notes last longer than 0 s"),
    (dict(notes=[(0, 0.5)]), ValueError,
     "note takes START,LENGTH,KEY or START,LENGTH,KEY,VELOCITY (seconds, seconds, 0 to 127, 1 to 127), got '0,0.5'"),
    (dict(notes=[]), ValueError, "notes lists no note"),
    (dict(), ValueError, "a render plays either a MIDI file (midi) or notes (notes)"),
    (dict(midi="gone.mid"), FileNotFoundError, "cannot read '{cwd}/gone.mid': no such file"),
    (dict(notes=[(0, 0.5, 36)], patch="gone.xml"), FileNotFoundError, "cannot read patch '{cwd}/gone.xml': no such file"),
    (dict(midi=EXAMPLES / "squelch.xml"), ValueError, "'{examples}/squelch.xml' is not a Standard MIDI File"),
    (dict(notes=[(0, 0.5, 36)], patch=EXAMPLES / "glide.mid"), ValueError,
     "cannot read patch '{examples}/glide.mid': the text is not UTF-8"),
    (dict(notes=[(0, 0.5, 36)], patch=EXAMPLES), ValueError, "cannot read patch '{examples}': it is a folder"),
    (dict(midi=EXAMPLES), ValueError, "cannot read '{examples}': it is a folder"),
    (dict(midi=(EXAMPLES / "glide.mid").read_bytes()), TypeError,
     "midi takes a file's path, not the file's content ({glide_size} bytes given); write them to a file and give its path"),
    (dict(notes=[(0, 0.5, 36)], patch=b"<PARAMETERS/>"), TypeError,
     "patch takes a file's path, not the file's content (13 bytes given); write them to a file and give its path"),
    (dict(midi=36), TypeError, "midi takes a file's path (str or os.PathLike), got int"),
    (dict(notes=[(0, 0.5, 36)], settings=[("filter_cutoff", 400)]), TypeError,
     'settings takes a dict of parameter values, e.g. {{"filter_cutoff": 400}}, got list'),
    (dict(notes=[(0, 0.5, 36)], settings={"drift": 0.5}), ValueError,
     "unknown parameter 'drift': the instrument has no parameter of that name or one like it"),
])
def test_mistakes_raise_the_exception_of_their_kind_with_brulk_renders_message(keywords, error, message):
    with pytest.raises(error) as raised:
        brulk.render(**keywords)
    assert str(raised.value) == message.format(cwd=os.getcwd(), examples=EXAMPLES,
                                               glide_size=(EXAMPLES / "glide.mid").stat().st_size)


# A MIDI file without notes renders silence, with a warning; a path given as bytes is read as one.
def test_a_midi_file_without_notes_renders_silence_with_a_warning(tmp_path):
    empty = tmp_path / "empty.mid"
    empty.write_bytes(b"MThd\0\0\0\x06\0\0\0\x01\x01\xe0MTrk\0\0\0\x04\0\xff\x2f\0")

    with pytest.warns(UserWarning, match="^" + re.escape(f"'{empty}' holds no notes: the render is silent") + "$"):
        audio = brulk.render(os.fsencode(empty))
    assert audio.shape[0] > 0 and not audio.any()

    with pytest.warns(UserWarning, match="holds no notes"):
        brulk.render_file(tmp_path / "silent.wav", empty)
    assert (tmp_path / "silent.wav").stat().st_size > 44


def test_threads_render_side_by_side_and_give_what_one_thread_gives():
    jobs = [dict(preset=name, notes=[(0, 0.5, 36 + i)]) for i, name in enumerate(["Wobble", "Deep Sub", "Brulk Growl", "Poly Stab"])]
    alone = [brulk.render(**job) for job in jobs]
    together = [None] * len(jobs)
    started = threading.Barrier(len(jobs))

    def render(i):
        started.wait()
        together[i] = brulk.render(**jobs[i])

    threads = [threading.Thread(target=render, args=(i,)) for i in range(len(jobs))]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()

    for one, other in zip(alone, together):
        assert numpy.array_equal(one, other)


# A render fills memory that earlier arrays let go, never memory an array still shows.
def test_an_array_keeps_its_samples_while_later_renders_reuse_freed_memory():
    job, other = dict(preset="Wobble", notes=[(0, 1, 36)], tail=0), dict(preset="Noise Edge", notes=[(0, 1, 45)], tail=0)
    kept = brulk.render(**job)
    expected = kept.copy()
    view = brulk.render(**job)[1000:]  # its array lives on only through the view
    for _ in range(3):
        brulk.render(**other)

    assert numpy.array_equal(kept, expected)
    assert numpy.array_equal(view, expected[1000:])


# Memory fresh from the system costs a page fault for every page touched. A render must not pay that
# again and again when the C library hands freed memory straight back, as it does in Dask's workers.
@pytest.mark.parametrize("trim_threshold", [None, "65536", "0"])
def test_renders_after_the_first_fault_in_no_fresh_memory_whatever_the_c_library_trims(trim_threshold):
    script = """
import resource
import brulk
job = dict(preset="Wobble", notes=[(0, 10, 36)], tail=0)
pages = brulk.render(**job).nbytes // resource.getpagesize()
before = resource.getrusage(resource.RUSAGE_SELF).ru_minflt
for _ in range(4):
    brulk.render(**job)
print((resource.getrusage(resource.RUSAGE_SELF).ru_minflt - before) / 4, pages)
"""
    environment = {name: value for name, value in os.environ.items() if name != "MALLOC_TRIM_THRESHOLD_"}
    if trim_threshold is not None:
        environment["MALLOC_TRIM_THRESHOLD_"] = trim_threshold
    faults, pages = subprocess.run([sys.executable, "-c", script], env=environment, check=True,
                                   capture_output=True, text=True).stdout.split()
    assert float(faults) < int(pages) / 10


def test_the_gil_is_released_while_rendering():
    """Another Python thread keeps running while a long render runs."""
    ticks = []
    done = threading.Event()

    def tick():
        while not done.is_set():
            ticks.append(1)
            done.wait(0.001)

    ticker = threading.Thread(target=tick)
    ticker.start()
    before = len(ticks)
    brulk.render(preset="Wobble", notes=[(0, 20, 36)], tail=0)
    during = len(ticks) - before
    done.set()
    ticker.join()
    assert during > 10


def test_presets_and_parameters_describe_what_a_render_takes(brulk_render):
    listed = subprocess.run([brulk_render, "--list-presets"], check=True, capture_output=True, text=True).stdout.splitlines()
    presets = brulk.presets()
    assert len(presets) == len(listed)
    for preset, line in zip(presets, listed):
        assert line.split()[0] == preset["category"]
        assert preset["name"] in line and line.endswith(preset["description"])

    parameters = {p["id"]: p for p in brulk.parameters()}
    cutoff = parameters["filter_cutoff"]
    assert (cutoff["min"], cutoff["max"], cutoff["unit"], cutoff["choices"]) == (20.0, 20000.0, "Hz", None)
    waveform = parameters["osc1_waveform"]
    assert "Square" in waveform["choices"]
    assert waveform["default_text"] == waveform["choices"][int(waveform["default"])]
    # Every parameter's default, written back as a setting, is taken.
    brulk.render(notes=[(0, 0.1, 36)], tail=0, settings={p["id"]: p["default_text"] for p in parameters.values()})


def test_help_explains_the_render():
    text = brulk.render.__doc__
    for word in ("notes", "preset", "patch", "settings", "rate=48000", "block=512", "FileNotFoundError", "float32"):
        assert word in text
