import os
import subprocess
import wave

import numpy
import pytest


@pytest.fixture(scope="session")
def brulk_render():
    """The built renderer, which the tests compare the module with."""
    return os.environ.get("BRULK_RENDER", "brulk-render")


def read_float_wav(path):
    """The samples of a 32-bit float WAV file brulk-render wrote, frames by channels."""
    with open(path, "rb") as f:
        data = f.read()
    assert data[:4] == b"RIFF" and data[8:12] == b"WAVE"
    position, channels, samples = 12, None, None
    while position < len(data):
        chunk, size = data[position:position + 4], int.from_bytes(data[position + 4:position + 8], "little")
        body = data[position + 8:position + 8 + size]
        if chunk == b"fmt ":
            channels = int.from_bytes(body[2:4], "little")
            assert int.from_bytes(body[14:16], "little") == 32
        elif chunk == b"data":
            samples = numpy.frombuffer(body, dtype="<f4")
        position += 8 + size + (size & 1)
    return samples.reshape(-1, channels)


@pytest.fixture
def rendered_by_tool(brulk_render, tmp_path):
    """brulk-render run with the arguments, its 32-bit float output read back."""
    def run(*arguments):
        output = tmp_path / "tool.wav"
        subprocess.run([brulk_render, *arguments, "--format", "32f", "-q", "-o", str(output)], check=True)
        return read_float_wav(output)
    return run
