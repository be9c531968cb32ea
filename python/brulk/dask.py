"""Many renders spread over a Dask cluster: brulk.dask.render_many(jobs, client).

Each job is a dict of brulk.render()'s keyword arguments, e.g.

    {"preset": "Wobble", "notes": [(0, 1, 36)], "rate": 44100}

Every worker needs brulk installed; files a job reads must be at the same path on every worker
(a shared folder), as must out_dir when the results are written as files.
"""

import functools
import os
import pathlib
import queue

import distributed

import brulk


# Each task takes 1/TASK_SHARE of the jobs left for each worker thread: large tasks first, so that
# Dask's cost per task (some milliseconds of messages between client, scheduler and worker) is paid
# rarely; ever smaller ones after, so that the workers finish together however fast each renders.
TASK_SHARE = 2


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
    """The jobs in consecutive groups, each 1/TASK_SHARE of the jobs left for each thread."""
    batches, start = [], 0
    while start < len(jobs):
        size = -(-(len(jobs) - start) // (TASK_SHARE * max(threads, 1)))
        batches.append(jobs[start:start + size])
        start += size
    return batches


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

    The jobs go out in groups of consecutive jobs, large ones first and ever smaller ones to the end,
    so that Dask's cost per task is not paid for every job and the workers finish together.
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

    # Each task's results are fetched as soon as it finishes, and let go at once: its worker then
    # frees them, and its next task renders into that memory rather than fresh pages. From a cluster
    # on this machine they come straight from the workers, unless the client says otherwise: through
    # the scheduler, every array would be received and sent once more.
    direct = client.direct_to_workers
    if direct is None:
        direct = isinstance(getattr(client, "cluster", None), distributed.LocalCluster)
    finished = queue.Queue()
    for number, future in enumerate(futures):
        future.add_done_callback(functools.partial(lambda number, _: finished.put(number), number))
    results = [None] * len(futures)
    try:
        for _ in range(len(futures)):
            number = finished.get()
            results[number] = client.gather(futures[number], direct=direct)
            futures[number] = None
    except BaseException:
        client.cancel([future for future in futures if future is not None])  # a job failed: no more
        raise
    return [result for batch in results for result in batch]
