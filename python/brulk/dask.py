"""Many renders spread over a Dask cluster: brulk.dask.render_many(jobs, client).

Each job is a dict of brulk.render()'s keyword arguments, e.g.

    {"preset": "Wobble", "notes": [(0, 1, 36)], "rate": 44100}

Every worker needs brulk installed; files a job reads must be at the same path on every worker
(a shared folder), as must out_dir when the results are written as files.
"""

import collections
import functools
import mmap
import os
import pathlib
import queue
import shutil
import tempfile

import distributed
import numpy

import brulk


# Each task takes 1/TASK_SHARE of the jobs left for each worker thread: large tasks first, so that
# Dask's cost per task (some milliseconds of messages between client, scheduler and worker) is paid
# rarely; ever smaller ones after, so that the workers finish together however fast each renders.
TASK_SHARE = 2


# Where workers on the client's own machine leave the arrays they render, a file each, for the client
# to map: sent through a socket instead, each array was copied twice more on the same two cores that
# render. None where the system has no such folder.
SHARED_MEMORY = pathlib.Path("/dev/shm") if pathlib.Path("/dev/shm").is_dir() else None

# An array left in shared memory: its file and its shape.
_SharedArray = collections.namedtuple("_SharedArray", "path shape")


def _render(jobs, shared_folder=None):
    arrays = (brulk.render(**job) for job in jobs)
    if shared_folder is None:
        return list(arrays)
    left = []
    try:
        for audio in arrays:
            left.append(_leave_in(shared_folder, audio))
    except BaseException:
        for result in left:
            if isinstance(result, _SharedArray):
                os.unlink(result.path)
        raise
    return left


def _leave_in(folder, audio):
    """The array written to a file of its own in the folder, or itself where the folder has no room."""
    if audio.nbytes == 0:
        return audio
    handle, path = tempfile.mkstemp(dir=folder)
    try:
        with os.fdopen(handle, "wb") as file:
            file.write(audio)
    except OSError:  # the shared memory is full
        os.unlink(path)
        return audio
    return _SharedArray(path, audio.shape)


def _taken(result):
    """A worker's result as the array it stands for; its file, if any, mapped and gone from the folder."""
    if not isinstance(result, _SharedArray):
        return result
    with open(result.path, "rb") as file:
        # A private, writable copy of the file's pages, faulted in at once as received memory would be.
        mapped = mmap.mmap(file.fileno(), 0, flags=mmap.MAP_PRIVATE | getattr(mmap, "MAP_POPULATE", 0),
                           prot=mmap.PROT_READ | mmap.PROT_WRITE)
    os.unlink(result.path)
    return numpy.frombuffer(mapped, dtype=numpy.float32).reshape(result.shape)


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

    on_this_machine = isinstance(getattr(client, "cluster", None), distributed.LocalCluster)
    shared_folder = None
    if out_dir is None and on_this_machine and SHARED_MEMORY is not None:
        shared_folder = tempfile.mkdtemp(prefix="brulk-render-many-", dir=SHARED_MEMORY)
    try:
        return _render_batches(jobs, client, out_dir, shared_folder, on_this_machine)
    finally:
        if shared_folder is not None:
            _remove(shared_folder)


def _remove(shared_folder):
    """Removes the files tasks left and no one fetched (a job failed), and their folder. A task still
    running leaves at most one more file before it finds the folder gone, so a few rounds do."""
    for _ in range(10):
        shutil.rmtree(shared_folder, ignore_errors=True)
        if not os.path.isdir(shared_folder):
            return


def _render_batches(jobs, client, out_dir, shared_folder, on_this_machine):
    batches = _batches(jobs, sum(client.nthreads().values()))
    if out_dir is None:
        futures = client.map(_render, batches, [shared_folder] * len(batches), pure=False)
    else:
        futures = client.map(_render_files, batches, [os.fspath(out_dir)] * len(batches), pure=False)

    # Each task's results are fetched as soon as it finishes, and let go at once: its worker then
    # frees them, and its next task renders into that memory rather than fresh pages. From a cluster
    # on this machine they come straight from the workers, unless the client says otherwise: through
    # the scheduler, every array would be received and sent once more.
    direct = client.direct_to_workers
    if direct is None:
        direct = on_this_machine
    finished = queue.Queue()
    for number, future in enumerate(futures):
        future.add_done_callback(functools.partial(lambda number, _: finished.put(number), number))
    results = [None] * len(futures)
    try:
        for _ in range(len(futures)):
            number = finished.get()
            results[number] = [_taken(result) for result in client.gather(futures[number], direct=direct)]
            futures[number] = None
    except BaseException:
        client.cancel([future for future in futures if future is not None])  # a job failed: no more
        raise
    return [result for batch in results for result in batch]
