"""Runs the examples of README.md's rendering sections exactly as printed, with the built tools first
on the PATH, in a scratch folder holding the files they name; fails when one of them fails, or when
what it prints differs from what the README says it prints.

    readme_examples.py README.md TOOL_FOLDER [--python]

Indented blocks are shell commands, except a block of JSON lines (a batch file: it is run as one)
and a block of Python (run with the interpreter running this script). --python says the module
brulk is built and on the PYTHONPATH; without it the examples that import it are skipped.
"""

import os
import pathlib
import re
import shutil
import subprocess
import sys
import tempfile

SECTIONS = ("## Rendering without a DAW", "## Rendering at scale")

# What a test machine has not got: a second machine for the scheduler and its workers.
NEEDS_ANOTHER_MACHINE = re.compile(r"SCHEDULER-HOST|^dask-", re.MULTILINE)


def examples(readme):
    """Each indented block of the sections, with the sentence after it."""
    lines = readme.read_text(encoding="utf-8").splitlines()
    inside = False
    block, found = [], []

    def finish(following):
        if block:
            found.append(("\n".join(block).strip("\n"), following))
            block.clear()

    for line in lines + [""]:
        if line.startswith("## "):
            finish("")
            inside = line.startswith(SECTIONS)
        elif not inside:
            continue
        elif line.startswith("    ") or (block and not line.strip()):
            block.append(line[4:])
        else:
            finish(line)
    return found


def run_example(code, following, folder, python_module):
    if NEEDS_ANOTHER_MACHINE.search(code):
        return "skipped: needs another machine"

    uses_module = "brulk" in code and ("import brulk" in code or code.startswith("python3 "))
    if uses_module and not python_module:
        return "skipped: the Python module is not built"

    if code.startswith("{"):
        (folder / "example.jsonl").write_text(code + "\n", encoding="utf-8")
        command = ["brulk-render", "--batch", "example.jsonl", "--out-dir", "example-out", "-q"]
    elif code.startswith(("import ", "from ")):
        command = [sys.executable, "-c", code]
    else:
        command = ["bash", "-e", "-o", "pipefail", "-c", code]

    run = subprocess.run(command, cwd=folder, capture_output=True, text=True, timeout=600)
    if run.returncode != 0:
        return f"failed with exit status {run.returncode}:\n{run.stdout}{run.stderr}"

    # "prints `...`" after a block is what it prints.
    promised = re.match(r"prints `([^`]*)`", following)
    if promised and run.stdout.strip() != promised.group(1):
        return f"printed {run.stdout.strip()!r}, and the README says it prints {promised.group(1)!r}"
    return None


def main():
    readme, tools = pathlib.Path(sys.argv[1]).resolve(), pathlib.Path(sys.argv[2]).resolve()
    python_module = "--python" in sys.argv[3:]
    found = examples(readme)
    if not found:
        print(f"no examples found in {readme}'s rendering sections")
        return 1

    os.environ["PATH"] = f"{tools}{os.pathsep}{os.environ['PATH']}"
    failures = 0

    with tempfile.TemporaryDirectory(prefix="brulk-readme-") as scratch:
        folder = pathlib.Path(scratch)
        # The files the examples name: the repository's examples, and a song and a patch of one's own.
        shutil.copytree(readme.parent / "examples", folder / "examples")
        shutil.copy(readme.parent / "examples" / "bassline.mid", folder / "song.mid")
        shutil.copy(readme.parent / "examples" / "squelch.xml", folder / "mine.xml")

        for code, following in found:
            outcome = run_example(code, following, folder, python_module)
            first_line = code.splitlines()[0]
            if outcome is None:
                print(f"ok       {first_line}")
            elif outcome.startswith("skipped"):
                print(f"{outcome}: {first_line}")
            else:
                failures += 1
                print(f"FAILED   {first_line}\n{code}\n{outcome}")

    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
