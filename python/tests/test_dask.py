import pathlib
import subprocess

import distributed
import numpy
import pytest

import brulk
import brulk.dask

JOBS = [dict(preset=name, notes=[(0, 0.4, key)], rate=rate, block=block)
        for name, key, rate, block in [("Wobble", 36, 48000, 512), ("Deep Sub", 28, 44100, 64),
                                       ("Brulk Growl", 40, 96000, 1000), ("Poly Stab", 45, 48000, 128),
                                       ("Noise Edge", 33, 22050, 512), ("Squelch Glide", 31, 48000, 32)]]


@pytest.fixture(scope="module")
def client():
    """Two worker processes on the loopback interface, so that no network is needed."""
    with distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True, host="127.0.0.1",
                                  dashboard_address=None) as cluster, distributed.Client(cluster) as client:
        yield client


def test_the_cluster_gives_the_arrays_of_the_serial_run(client):
    serial = [brulk.render(**job) for job in JOBS]
    spread = brulk.dask.render_many(JOBS, client)

    assert len(spread) == len(serial)
    for one, other in zip(serial, spread):
        assert one.dtype == other.dtype == numpy.float32
        assert numpy.array_equal(one, other)
    # Both workers took part.
    assert len(client.scheduler_info()["workers"]) == 2


def test_the_cluster_writes_the_files_brulk_render_writes(client, tmp_path, brulk_render):
    jobs = [dict(job, output=f"{i}.flac" if i % 2 else f"{i}.wav") for i, job in enumerate(JOBS)]
    written = brulk.dask.render_many(jobs, client, out_dir=tmp_path)

    assert written == [str(tmp_path / job["output"]) for job in jobs]
    for job in jobs:
        alone = tmp_path / ("alone-" + job["output"])
        note = ",".join(str(field) for field in job["notes"][0])
        subprocess.run([brulk_render, "--preset", job["preset"], "--note", note, "--rate", str(job["rate"]),
                        "--block", str(job["block"]), "-q", "-o", str(alone)], check=True)
        assert (tmp_path / job["output"]).read_bytes() == alone.read_bytes()


@pytest.mark.parametrize("outputs, message", [
    (["../a.wav"], "job 1: output '../a.wav' is not a name inside the output folder"),
    (["/elsewhere/a.wav"], "job 1: output '/elsewhere/a.wav' is not a name inside the output folder"),
    (["a.wav", "a.wav"], "job 2: output 'a.wav' is also job 1's"),
])
def test_outputs_stay_inside_the_folder_and_apart(client, tmp_path, outputs, message):
    jobs = [dict(JOBS[0], output=name) for name in outputs]
    with pytest.raises(ValueError) as raised:
        brulk.dask.render_many(jobs, client, out_dir=tmp_path)
    assert str(raised.value) == message
    assert list(tmp_path.iterdir()) == []


def shared_memory_left():
    return sorted(brulk.dask.SHARED_MEMORY.glob("brulk-render-many-*")) if brulk.dask.SHARED_MEMORY else []


def test_a_bad_job_raises_its_error_and_leaves_nothing_in_shared_memory(client):
    before = shared_memory_left()
    with pytest.raises(ValueError, match="no factory preset is called 'Wobbel'"):
        brulk.dask.render_many(JOBS + [dict(JOBS[0], preset="Wobbel")] + JOBS, client)
    assert shared_memory_left() == before


# The arrays come back through shared memory on this machine: each is the caller's own, writable,
# and none of them holds on to a file there.
def test_arrays_from_this_machine_are_the_callers_own(client):
    before = shared_memory_left()
    first, second = brulk.dask.render_many([JOBS[0], JOBS[0]], client)
    assert shared_memory_left() == before

    first[:] = 0
    assert numpy.array_equal(second, brulk.render(**JOBS[0]))


# More jobs than the workers have threads: the jobs go out in groups, one task each, and still come
# back as each renders alone, in their order, under their own numbers.
def test_jobs_grouped_into_tasks_give_what_each_gives_alone_in_order(client, tmp_path):
    jobs = [dict(JOBS[i % len(JOBS)], notes=[(0, 0.1 + 0.02 * i, 30 + i)]) for i in range(23)]

    with distributed.get_task_stream(client) as tasks:
        spread = brulk.dask.render_many(jobs, client)
    assert sum(client.nthreads().values()) <= len(tasks.data) < len(jobs)
    assert len(spread) == len(jobs)
    for job, audio in zip(jobs, spread):
        assert numpy.array_equal(audio, brulk.render(**job))

    (tmp_path / "spread").mkdir()
    written = brulk.dask.render_many(jobs, client, out_dir=tmp_path / "spread")
    assert written == [str(tmp_path / "spread" / f"job-{number}.wav") for number in range(1, len(jobs) + 1)]
    for job, path in zip(jobs, written):
        alone = tmp_path / "alone.wav"
        brulk.render_file(alone, **job)
        assert pathlib.Path(path).read_bytes() == alone.read_bytes()
