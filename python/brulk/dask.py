"""Many renders spread over a Dask cluster: brulk.dask.render_many(jobs, client).

Each job is a dict of brulk.render()'s keyword arguments, e.g.

    {"preset": "Wobble", "notes": [(0, 1, 36)], "rate": 44100}

Every worker needs brulk installed; files a job reads must be at the same path on every worker
(a shared folder), as must out_dir when the results are written as files.
"""

import os
import pathlib

import brulk


# Tasks per worker thread. Several, so that the workers share the jobs out evenly to the end; few,
# since each task costs some milliseconds of messages between client, scheduler and worker, which
# one task per job would pay hundreds of times over for short renders.
TASKS_PER_THREAD = 4


def _render(jobs):
    return [brulk.render(**job) for job in jobs]


def _render_files(jobs, out_dir):
    written = []
    for job in jobs:
        job = dict(job)
        output = pathlib.Path(out_dir, job.pop("output"))
        brulk.render_file(output, **job)
        written.append(str(output))
    return written


def _batches(jobs, threads):
    """The jobs in consecutive groups of nearly equal size, about TASKS_PER_THREAD for each thread."""
    count = min(len(jobs), max(threads, 1) * TASKS_PER_THREAD)
    return [jobs[len(jobs) * i // count:len(jobs) * (i + 1) // count] for i in range(count)]


def _output_names(jobs):
    """Each job's output name: its own, inside the folder, and no other job's."""
    names = []
    for number, job in enumerate(jobs, 1):
        name = job.get("output", f"job-{number}.wav")
        parts = pathlib.PurePath(name).parts
        if not parts or pathlib.PurePath(name).is_absolute() or ".." in parts:
            raise ValueError(f"job {number}: output '{name}' is not a name inside the output folder")
        if name in names:
            raise ValueError(f"job {number}: output '{name}' is also job {names.index(name) + 1}'s")
        names.append(name)
    return names


def render_many(jobs, client, out_dir=None):
    """Renders the jobs on the workers of a Dask client, in parallel, and returns their results in order.

    jobs     dicts of brulk.render()'s keyword arguments
    client   a dask.distributed.Client: of a LocalCluster, or of a scheduler that the workers of
             several machines joined (Client("tcp://scheduler-host:8786"))
    out_dir  None: returns each job's audio as brulk.render() does, a float32 array, frames by
             channels. A folder: each job is written there instead, as brulk-render writes it, under
             its "output" name (default job-N.wav; "format" may be given as for brulk.render_file()),
             and the paths written are returned. The folder must be the same on every worker.

    Gives the same arrays, and the same files, as rendering the jobs one after another. A job that
    cannot be rendered raises its exception here (ValueError, FileNotFoundError).

    The jobs go out in groups of consecutive jobs, about four for each worker thread, so that Dask's
    cost per task is not paid for every job.
    """
    jobs = [dict(job) for job in jobs]
    if out_dir is not None:
        for job, name in zip(jobs, _output_names(jobs)):
            job["output"] = name
    if not jobs:
        return []

    batches = _batches(jobs, sum(client.nthreads().values()))
    if out_dir is None:
        futures = client.map(_render, batches, pure=False)
    else:
        futures = client.map(_render_files, batches, [os.fspath(out_dir)] * len(batches), pure=False)

    # Each task's results are fetched in order as soon as they can be, and let go at once: its
    # worker then frees them, and its next task renders into that memory rather than fresh pages.
    futures.reverse()
    results = []
    try:
        while futures:
            results.extend(futures.pop().result())
    finally:
        futures.clear()  # a job that failed cancels those not yet rendered
    return results
