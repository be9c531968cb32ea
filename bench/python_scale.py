"""The Python module's figures for scripts/benchmark-scale.sh. A file of its own, since Dask's worker
processes import the main module.

    python_scale.py TOOL_SECONDS BATCH_SECONDS ALONE_FOLDER

- brulk.render against brulk-render's own render time (TOOL_SECONDS) on a 10-second render;
- that render, and a one-second render into a file, inside a Dask worker process and in this one;
- brulk.dask.render_many on a default LocalCluster of two workers, and two threads of this process,
  against serial brulk.render, on 40 10-second renders;
- render_many writing the 500 one-second renders of the batch against the batch's time with -j 2
  (BATCH_SECONDS), its files compared with those brulk-render wrote for each job alone
  (ALONE_FOLDER), and the same 500 as arrays.

Wall-clock times, the median of RUNS runs (default 3) with the fastest and slowest; the cluster's
start-up is timed on its own.
"""

import concurrent.futures
import os
import pathlib
import statistics
import sys
import tempfile
import time

import distributed

import brulk
import brulk.dask

RUNS = int(os.environ.get("RUNS", "3"))
TEN_SECONDS = dict(preset="Wobble", notes=[(0, 10, 36)], tail=0)
ONE_SECOND = dict(preset="Wobble", notes=[(0, 1, 36)], tail=0)


def one_after_another(jobs):
    """Each array let go before the next render, as the benchmark always measured the serial run."""
    for job in jobs:
        brulk.render(**job)


def seconds(action):
    start = time.perf_counter()
    action()
    return time.perf_counter() - start


def summary(times, digits=2):
    return f"{statistics.median(times):.{digits}f} s ({min(times):.{digits}f}-{max(times):.{digits}f})"


def renders_of_ten_seconds(count):
    """The median seconds of the count renders of a 10-second note, after one to warm up."""
    brulk.render(**TEN_SECONDS)
    return statistics.median(seconds(lambda: brulk.render(**TEN_SECONDS)) for _ in range(count))


def costs_of_one_render(count):
    """The median seconds of a 10-second render into an array and of a one-second one into a file."""
    with tempfile.TemporaryDirectory() as folder:
        output = pathlib.Path(folder, "one.wav")
        brulk.render_file(output, **ONE_SECOND)
        into_file = statistics.median(seconds(lambda: brulk.render_file(output, **ONE_SECOND)) for _ in range(count))
    return renders_of_ten_seconds(count), into_file


def module_against_tool(tool_seconds):
    module = renders_of_ten_seconds(5)
    print(f"10-second render: brulk.render {module:.3f} s, brulk-render's render {tool_seconds:.3f} s "
          f"(median of 5 each): the module takes {100 * (module / tool_seconds - 1):+.1f} %")


def one_second_jobs():
    return [dict(preset=p["name"], notes=[(0, 1, key)], tail=0, output=f"{p['name'].replace(' ', '-')}-{key}.wav")
            for p in brulk.presets() for key in range(36, 61)]


def main(tool_seconds, batch_seconds, alone):
    module_against_tool(tool_seconds)
    ten = [dict(preset=p["name"], notes=[(0, 10, key)], tail=0) for p in brulk.presets() for key in (36, 43)]
    one = one_second_jobs()
    arrays = [{name: value for name, value in job.items() if name != "output"} for job in one]

    start = time.perf_counter()
    with distributed.LocalCluster(n_workers=2, host="127.0.0.1", dashboard_address=None) as cluster, \
            distributed.Client(cluster) as client:
        threads = client.nthreads()
        started = time.perf_counter() - start
        print(f"cluster start-up: {started:.2f} s, workers' threads {sorted(threads.values())}, "
              f"their MALLOC_TRIM_THRESHOLD_ {set(client.run(os.environ.get, 'MALLOC_TRIM_THRESHOLD_').values())}")
        brulk.dask.render_many(ten[:4], client)  # the workers import the module first

        inside = client.submit(costs_of_one_render, 15, pure=False).result()
        outside = costs_of_one_render(15)
        print(f"inside a worker and in this process (median of 15 each): a 10-second render {inside[0] * 1000:.1f} "
              f"and {outside[0] * 1000:.1f} ms, a one-second render into a file {inside[1] * 1000:.2f} and "
              f"{outside[1] * 1000:.2f} ms")

        serial, kept, threaded, spread = [], [], [], []
        with concurrent.futures.ThreadPoolExecutor(2) as threads:
            for _ in range(RUNS):
                serial.append(seconds(lambda: one_after_another(ten)))
                kept.append(seconds(lambda: [brulk.render(**job) for job in ten]))
                threaded.append(seconds(lambda: list(threads.map(lambda job: brulk.render(**job), ten))))
                spread.append(seconds(lambda: brulk.dask.render_many(ten, client)))
        print(f"{len(ten)} 10-second renders: serial brulk.render {summary(serial)} ({summary(kept)} keeping the arrays, "
              f"as render_many does), Dask LocalCluster of 2 workers {summary(spread)}: "
              f"{statistics.median(serial) / statistics.median(spread):.2f} x; two threads of this process, what "
              f"the two cores give without Dask, {summary(threaded)}: {statistics.median(serial) / statistics.median(threaded):.2f} x")

        with tempfile.TemporaryDirectory() as folder:
            files = []
            for _ in range(RUNS):
                files.append(seconds(lambda: brulk.dask.render_many(one, client, out_dir=folder)))
            differ = [job["output"] for job in one
                      if pathlib.Path(folder, job["output"]).read_bytes() != pathlib.Path(alone, job["output"]).read_bytes()]
            if differ:
                sys.exit(f"FAILED: render_many's {differ[0]} differs from its render alone ({len(differ)} differ)")
        in_memory = [seconds(lambda: brulk.dask.render_many(arrays, client)) for _ in range(RUNS)]
        print(f"{len(one)} one-second renders by render_many: to files {summary(files)}, "
              f"{statistics.median(files) / batch_seconds:.2f} x the batch's {batch_seconds:.2f} s with -j 2 "
              f"(every file equal to its render alone); as arrays {summary(in_memory)}, "
              f"{statistics.median(in_memory) / batch_seconds:.2f} x")


if __name__ == "__main__":
    main(float(sys.argv[1]), float(sys.argv[2]), sys.argv[3])
