"""Brulk Bass, the bass synthesizer, rendered offline into NumPy arrays.

    >>> import brulk
    >>> audio = brulk.render(preset="Wobble", notes=[(0, 0.5, 36)])
    >>> audio.shape, audio.dtype
    ((35434, 2), dtype('float32'))

brulk.render() plays a MIDI file or a list of notes through the instrument, exactly as brulk-render
does: the array holds the samples `brulk-render --format 32f` writes for the same job.
brulk.presets() and brulk.parameters() list what a render can be given; brulk.dask.render_many()
spreads many renders over a Dask cluster.
"""

import collections.abc
import os
import sys

try:
    import numpy  # noqa: F401  (the compiled module returns its arrays)
except ImportError:
    # Another interpreter of the same version (a pyenv one, say) may run the module built for the
    # system's: it then takes NumPy from the system's packages, after any of its own.
    from brulk._system import PYTHON_VERSION, SYSTEM_PACKAGES

    if sys.version_info[:2] != PYTHON_VERSION:
        raise ImportError("brulk is built for Python %d.%d, and this is Python %d.%d without NumPy"
                          % (PYTHON_VERSION + sys.version_info[:2]))
    sys.path.append(SYSTEM_PACKAGES)
    import numpy  # noqa: F401

from brulk import _brulk

__all__ = ["render", "render_file", "presets", "parameters"]

_DEFAULTS = _brulk.defaults()


def _text(value):
    """A value as the command line writes it: a switch as on or off, a whole number without a point."""
    if isinstance(value, bool):
        return "on" if value else "off"
    if isinstance(value, float) and value.is_integer():
        return str(int(value))
    if isinstance(value, (os.PathLike, str)):
        return os.fspath(value)
    return repr(value) if isinstance(value, float) else str(value)


def _path(value, name):
    """A file's path as text. Bytes are taken as a path, as os functions take them, unless they hold
    what no path does: then they are most likely the file's content, given by mistake."""
    if isinstance(value, (bytes, bytearray, memoryview)):
        data = bytes(value)
        if b"\0" in data or data.startswith((b"MThd", b"RIFF", b"<")):
            raise TypeError(f"{name} takes a file's path, not the file's content ({len(data)} bytes given); "
                            "write them to a file and give its path")
        return os.fsdecode(data)
    if isinstance(value, (str, os.PathLike)):
        return os.fsdecode(os.fspath(value))
    raise TypeError(f"{name} takes a file's path (str or os.PathLike), got {type(value).__name__}")


def _one_or_more(value):
    return [value] if isinstance(value, (str, bytes, bytearray, memoryview, os.PathLike)) else list(value)


def _options(notes, preset, patch, settings, **render_settings):
    """The job's options as the command line names them, each with its text."""
    if notes is not None:
        notes = list(notes)
        if not notes:
            raise ValueError("notes lists no note")
    options = [("note", ",".join(_text(field) for field in note)) for note in notes or []]
    if preset is not None:
        options.append(("preset", preset))
    for one in _one_or_more(patch) if patch is not None else []:
        options.append(("patch", _path(one, "patch")))
    if settings is not None and not isinstance(settings, collections.abc.Mapping):
        raise TypeError("settings takes a dict of parameter values, e.g. {\"filter_cutoff\": 400}, "
                        f"got {type(settings).__name__}")
    for parameter, value in (settings or {}).items():
        options.append(("set", f"{parameter}={_text(value)}"))
    for name, value in render_settings.items():
        if value is not None:
            options.append((name, _text(value)))
    return options


def _midi(midi):
    return None if midi is None else _path(midi, "midi")


def render(midi=None, *, notes=None, preset=None, patch=None, settings=None,
           rate=None, block=None, channels=None, tail=None):
    options = _options(notes, preset, patch, settings, rate=rate, block=block, channels=channels, tail=tail)
    return _brulk.render(_midi(midi), options)


def render_file(output, midi=None, *, notes=None, preset=None, patch=None, settings=None,
                rate=None, block=None, channels=None, tail=None, format=None):
    """Renders as render() does into a sound file, as brulk-render -o writes it.

    The format is the one the output's extension names (.wav, .flac, .ogg); format= is 16, 24 or
    "32f" as brulk-render --format takes it. The file is put in place only once it is complete.
    Returns the seconds of audio written.
    """
    options = _options(notes, preset, patch, settings, rate=rate, block=block, channels=channels, tail=tail, format=format)
    return _brulk.render_file(_midi(midi), options, os.fspath(output))


render.__doc__ = f"""Renders notes through Brulk Bass and returns the audio as a NumPy array.

    render(midi=None, *, notes=None, preset=None, patch=None, settings=None,
           rate={_DEFAULTS['rate']:g}, block={_DEFAULTS['block']}, channels={_DEFAULTS['channels']}, tail={_DEFAULTS['tail']:g}) -> numpy.ndarray

    Give either
      midi      a Standard MIDI File (type 0 or 1) to play, a path, or
      notes     a list of notes, each (start seconds, length seconds, MIDI key) or
                (start, length, key, velocity 1-127; 100 if not given)
    The sound, each applied over the one before:
      preset    a factory preset's name, in any case (see presets())
      patch     a patch file, or a list of them, as brulk-render --patch reads them
      settings  parameter values, e.g. {{"filter_cutoff": 400, "osc1_waveform": "Square",
                "legato": True}}: numbers in the parameter's unit, choices by name (see parameters())
    The render:
      rate      sample rate in Hz (8000 to 384000)
      block     samples per processing block (1 to 65536)
      channels  1 or 2
      tail      longest ring-out in seconds after the last note ends; it stops sooner once
                the sound has died away, and a sound still ringing fades out over its last 10 ms

    Returns a float32 array of shape (frames, channels): the very samples
    `brulk-render --format 32f` writes for the same job.

    Raises FileNotFoundError for a MIDI file or patch that does not exist, and ValueError for
    anything else it cannot use (an unknown preset or parameter, a value out of range, a broken
    file), with brulk-render's message. The rendering releases the GIL, so threads render side by
    side.
    """


def presets():
    """The factory presets, each a dict: name, category and description."""
    return _brulk.presets()


def parameters():
    """The instrument's parameters, in the order hosts list them, each a dict:

    id            what settings= (and brulk-render --set) call it
    name          as hosts show it
    min, max      its range, in its unit (for a choice: the first and last item's number)
    default       its default value, default_text as settings= would write it
    unit          of a number, as brulk-render --help writes it: "Hz", "seconds", "cents"...;
                  empty for a list or a switch
    choices       the names of its items for a list, None for any other parameter
    """
    return _brulk.parameters()
