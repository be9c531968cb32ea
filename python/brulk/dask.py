"""Many renders spread over a Dask cluster: brulk.dask.render_many(jobs, client).

Each job is a dict of brulk.render()'s keyword arguments, e.g.

    {"preset": "Wobble", "notes": [(0, 1, 36)], "rate": 44100}

Every worker needs brulk installed; files a job reads must be at the same path on every worker
(a shared folder), as must out_dir when the results are written as files.
"""

import os
import pathlib

import brulk


def _render(job):
    return brulk.render(**job)


def _render_file(job, out_dir):
    job = dict(job)
    output = pathlib.Path(out_dir, job.pop("output"))
    brulk.render_file(output, **job)
    return str(output)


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
    """
    jobs = [dict(job) for job in jobs]
    if out_dir is None:
        futures = client.map(_render, jobs, pure=False)
    else:
        for job, name in zip(jobs, _output_names(jobs)):
            job["output"] = name
        futures = client.map(_render_file, jobs, [os.fspath(out_dir)] * len(jobs), pure=False)
    return client.gather(futures)
