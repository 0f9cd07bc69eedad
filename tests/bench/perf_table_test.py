#!/usr/bin/env python3
"""bench/perf-table.py reads its scripts' and the game's output right: fixed texts in the formats
bench/level-fps.sh, bench/start-time.py, bench/level-memory.py and the cube reference print, and
two real headless runs of the game (the whole game under level-memory.py, a play of level 8)
whose figures it must find, and a windowed run whose shown frames the swap clock must count
(skipped without a display or xvfb-run).

    perf_table_test.py BENCH_DIR GREASEPAINT_BINARY SWAP_CLOCK_LIBRARY
"""

import json
import os
import shutil
import runpy
import subprocess
import sys
import tempfile
import types
import unittest

BENCH, BINARY, SWAP_CLOCK = sys.argv[1], sys.argv[2], sys.argv[3]
# The script's functions, read from its file (its name is not a module name).
perf = types.SimpleNamespace(**runpy.run_path(os.path.join(BENCH, "perf-table.py")))


class ParsingFixedTexts(unittest.TestCase):
    def test_the_cube_reference_line_gives_numbers_and_the_quoted_renderer(self):
        r = perf.parse_reference("noise\ngreasepaint_cube_reference mode=cubes fps_min=71.5 "
                                 'renderer="llvmpipe (LLVM 15.0.6, 256 bits)" frame_ms_max=20\n')
        self.assertEqual(r["fps_min"], 71.5)
        self.assertEqual(r["frame_ms_max"], 20.0)
        self.assertEqual(r["renderer"], "llvmpipe (LLVM 15.0.6, 256 bits)")
        self.assertIsNone(perf.parse_reference("greasepaint_cube_reference: error: no display\n"))

    def test_a_level_fps_row_is_found_by_its_level_and_only_a_full_row_counts(self):
        text = ("level     worst   median  triangles   draws  first ms  load\n"
                "5          66.8     75.7       6756      57      40.3  7.25\n"
                "15         10.0     10.0         10      10      10.0  7.25\n")
        row = perf.parse_level_fps(text, 5)
        self.assertEqual((row["worst"], row["median"], row["first_ms"]), (66.8, 75.7, 40.3))
        for level, text_ in ((6, text), (5, "5      no stats lines (did the window open?)\n"),
                             (1, "1 66.8 75.7 6756 57 7.25\n")):  # a row without `first ms`
            with self.subTest(level=level, text=text_):
                self.assertIsNone(perf.parse_level_fps(text_, level))

    def test_start_time_runs_come_in_order_without_the_summary(self):
        self.assertEqual(perf.parse_start_runs(
            "run 1: 281 ms\nrun 2: 270 ms\nstart to first title frame, 2 runs: min 270 ms, "
            "median 275 ms, max 281 ms\nload average before 1 2 3, after 1 2 3\n"), [281.0, 270.0])

    def test_memory_keeps_the_gameplay_scenes_by_level_and_their_spread(self):
        m = perf.parse_memory(
            "from s  scene              level  most RSS MB  peak by its end MB\n"
            "    0.0  0_MainMenu             0        150.0               151.0\n"
            "   12.3  2_Gameplay             1        130.5               151.0\n"
            "   57.1  2_Gameplay             2        133.0               151.0\n"
            "   96.4  2_Gameplay             3        128.0               151.0\n"
            "peak of the run: 151.2 MB\n")
        self.assertEqual(m["peak"], 151.2)
        self.assertEqual(m["levels"], [(1, 130.5), (2, 133.0), (3, 128.0)])
        self.assertEqual(m["spread"], 5.0)
        self.assertIsNone(perf.parse_memory("the run ended with exit code 2\n"))

    def test_a_headless_run_is_a_figure_only_when_it_won_that_level(self):
        lines = [json.dumps(e) + "\n" for e in (
            {"frame": 0, "rt": 0.0, "ev": "scene_loaded", "name": "2_Gameplay"},
            {"frame": 1526, "rt": 25.4, "ev": "analytics", "kind": "progression",
             "status": "complete", "p1": "GamePlay", "p2": "Level", "score": 8},
            {"frame": 1708, "rt": 28.5, "ev": "input", "do": "quit"})]
        self.assertEqual(perf.parse_headless_trace(lines, 8), 28.5)
        self.assertEqual(perf.parse_headless_trace(lines + ['{"rt": 99'], 8), 28.5)
        self.assertIsNone(perf.parse_headless_trace(lines, 7))
        failed = [line.replace('"complete"', '"fail"') for line in lines]
        self.assertIsNone(perf.parse_headless_trace(failed, 8))

    def test_the_frames_after_a_loading_screen_start_with_the_new_scenes_first(self):
        ms = 1_000_000
        # Frame k is shown at swap k - 1. The load replaces the scene at the end of frame 4
        # (shown at swap 3, 400 ms after the one before: the loading screen's own work), frame 5
        # is the new scene's first (90 ms), then 10 ms frames for a second and more.
        swaps = [0, 10 * ms, 20 * ms, 420 * ms, 510 * ms]
        while swaps[-1] < 1700 * ms:
            swaps.append(swaps[-1] + 10 * ms)
        lines = [json.dumps(e) + "\n" for e in (
            {"frame": 0, "ev": "scene_loaded", "name": "0_MainMenu"},
            {"frame": 2, "ev": "prefs", "key": "Level", "value": 3},
            {"frame": 4, "ev": "scene_loaded", "name": "2_Gameplay"},
            {"frame": 9, "ev": "prefs", "key": "Level", "value": 4})]
        [(level, slowest, frames)] = perf.parse_loading_frames(lines, swaps)
        self.assertEqual((level, slowest), (3, 90.0))
        self.assertEqual(frames, 1 + 91)  # 90 ms, then 10 ms frames up to 1 s after swap 3
        # Straight into the scene (frame 0) there is no loading screen; a run that ends at the
        # load has no frames after it.
        start = [json.dumps({"frame": 0, "ev": "scene_loaded", "name": "2_Gameplay"}) + "\n"]
        self.assertEqual(perf.parse_loading_frames(start, swaps), [])
        self.assertEqual(perf.parse_loading_frames(lines, swaps[:4]), [])

    def test_spread_leaves_out_missing_figures(self):
        self.assertEqual(perf.spread([3.0, None, 1.0, 2.0]), (1.0, 2.0, 3.0))
        self.assertEqual(perf.describe([None], "ms"), "no figure")
        self.assertEqual(perf.describe([2.0, 1.0], "ms"), "1.0 / 1.5 / 2.0 ms")


class ParsingRealRuns(unittest.TestCase):
    """The figures perf-table takes from the game itself (headless, about a second each)."""

    def test_the_whole_game_under_level_memory_gives_every_level_and_a_peak(self):
        done = subprocess.run([sys.executable, os.path.join(BENCH, "level-memory.py"), BINARY,
                               "--headless"], capture_output=True, text=True, timeout=240)
        self.assertEqual(done.returncode, 0, done.stderr)
        m = perf.parse_memory(done.stdout)
        self.assertIsNotNone(m, done.stdout)
        self.assertGreater(m["peak"], 1.0)
        self.assertEqual(sorted({level for level, _ in m["levels"]}), list(range(1, 9)),
                         done.stdout)

    def test_the_headless_play_of_level_8_is_won_and_covers_its_simulated_time(self):
        with tempfile.TemporaryDirectory() as tmp:
            trace = os.path.join(tmp, "trace.jsonl")
            done = subprocess.run(
                [BINARY, "--headless", "--autoplay", "--seed", "3", "--scene", "2_Gameplay",
                 "--pref", "levelConditions=8", "--pref", "Level=8", "--data-dir",
                 os.path.join(tmp, "data"), "--trace", trace], capture_output=True, text=True,
                timeout=240)
            self.assertEqual(done.returncode, 0, done.stderr)
            with open(trace) as f:
                lines = f.readlines()
        simulated = perf.parse_headless_trace(lines, 8)
        self.assertIsNotNone(simulated, "the bot did not win level 8")
        self.assertEqual(simulated, json.loads(lines[-1])["rt"])
        self.assertGreater(simulated, 5.0)


class SwapClock(unittest.TestCase):
    def test_it_writes_one_line_for_every_frame_the_game_shows(self):
        if os.environ.get("GREASEPAINT_SANITIZED"):
            self.skipTest("a sanitized game takes no preloaded library")
        run = [BINARY]
        if not os.environ.get("DISPLAY"):
            if not shutil.which("xvfb-run"):
                self.skipTest("no display and no xvfb-run")
            run = ["xvfb-run", "-a", "-s", "-screen 0 1280x720x24", BINARY]
        with tempfile.TemporaryDirectory() as tmp:
            swaps, trace = os.path.join(tmp, "swaps"), os.path.join(tmp, "trace.jsonl")
            env = dict(os.environ, LD_PRELOAD=SWAP_CLOCK, GREASEPAINT_SWAP_LOG=swaps,
                       LP_NUM_THREADS=os.environ.get("LP_NUM_THREADS", "2"))
            done = subprocess.run(run + ["--frames", "40", "--data-dir", os.path.join(tmp, "d"),
                                         "--trace", trace], env=env, capture_output=True,
                                  text=True, timeout=120)
            self.assertEqual(done.returncode, 0, done.stderr)
            with open(swaps) as f:
                shown = perf.read_swaps(f.read())
            with open(trace) as f:
                last = json.loads(f.readlines()[-1])
        self.assertEqual(len(shown), 40)
        self.assertEqual(last["frame"], len(shown))  # frame k is shown at swap k - 1
        self.assertEqual(shown, sorted(shown))


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
