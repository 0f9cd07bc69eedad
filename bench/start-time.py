#!/usr/bin/env python3
"""Start-up time of the game in a window: the wall-clock time from starting the process to its
exit after its first frame of the title screen (`--frames 1`: the scene is loaded, the title's
buttons take input, the frame is drawn and shown, then the run quits), over several runs.

    bench/start-time.py build/release/greasepaint            # 5 runs, a fresh data folder each
    bench/start-time.py build/release/greasepaint -n 9 --warm
    xvfb-run -a -s "-screen 0 1280x720x24" bench/start-time.py build/release/greasepaint

--warm keeps one data folder for all runs (a returning player: no privacy panel, preferences
and caches on disk); by default every run is a first start. Anything after `--` goes to the
game. Prints each run, then min / median / max, with the machine's load average before and
after, since other work on the machine moves these figures.
"""

import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time


def load():
    with open("/proc/loadavg") as f:
        return " ".join(f.read().split()[:3])


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("binary")
    parser.add_argument("-n", type=int, default=5, help="runs (default 5)")
    parser.add_argument("--warm", action="store_true", help="one data folder for every run")
    parser.add_argument("game_args", nargs="*", help="after --: options for the game")
    a = parser.parse_intermixed_args()  # options may follow the binary, the game's after `--`
    if not os.environ.get("DISPLAY") and not os.environ.get("WAYLAND_DISPLAY"):
        sys.exit("no display: run it under xvfb-run (see --help)")

    with tempfile.TemporaryDirectory(prefix="greasepaint-start-") as tmp:
        before = load()
        times = []
        for run in range(a.n):
            data = os.path.join(tmp, "data" if a.warm else f"data{run}")
            cmd = [a.binary, "--frames", "1", "--data-dir", data] + a.game_args
            t0 = time.perf_counter()
            done = subprocess.run(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
            seconds = time.perf_counter() - t0
            if done.returncode != 0:
                sys.exit(f"run {run + 1} failed (exit code {done.returncode}): {done.stderr}")
            times.append(seconds)
            print(f"run {run + 1}: {seconds * 1000:.0f} ms")
        after = load()
    print(f"start to first title frame, {a.n} runs: min {min(times) * 1000:.0f} ms, "
          f"median {statistics.median(times) * 1000:.0f} ms, max {max(times) * 1000:.0f} ms")
    print(f"load average before {before}, after {after}")


if __name__ == "__main__":
    main()
