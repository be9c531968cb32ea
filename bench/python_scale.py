"""The Python module's figures for scripts/benchmark-scale.sh: brulk.render against brulk-render's own
render time (given as the first argument) on a 10-second render, and brulk.dask.render_many on a
LocalCluster of two worker processes against serial brulk.render, on 40 10-second renders. A file of its own, since Dask's
worker processes import the main module."""

import statistics
import sys
import time

import distributed

import brulk
import brulk.dask


def module_against_tool(tool_seconds):
    times = []
    for _ in range(5):
        start = time.perf_counter()
        brulk.render(preset="Wobble", notes=[(0, 10, 36)], tail=0)
        times.append(time.perf_counter() - start)
    module = statistics.median(times)
    print(f"10-second render: brulk.render {module:.3f} s, brulk-render's render {tool_seconds:.3f} s "
          f"(median of 5 each): the module takes {100 * (module / tool_seconds - 1):+.1f} %")


def dask_against_serial():
    # Renders long enough that the cluster's cost per task (some milliseconds) does not rule.
    jobs = [dict(preset=p["name"], notes=[(0, 10, key)], tail=0) for p in brulk.presets() for key in (36, 43)]
    start = time.perf_counter()
    for job in jobs:
        brulk.render(**job)
    serial = time.perf_counter() - start
    with distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True, host="127.0.0.1",
                                  dashboard_address=None) as cluster, distributed.Client(cluster) as client:
        brulk.dask.render_many(jobs[:4], client)  # the workers import the module first
        start = time.perf_counter()
        brulk.dask.render_many(jobs, client)
        spread = time.perf_counter() - start
    print(f"{len(jobs)} 10-second renders: serial brulk.render {serial:.2f} s, Dask LocalCluster of 2 workers "
          f"{spread:.2f} s ({serial / spread:.2f} x)")


if __name__ == "__main__":
    module_against_tool(float(sys.argv[1]))
    dask_against_serial()
