"""play() from Python gives what the command line gives for the same options."""

import json
import os
import subprocess
import threading
import time
import unittest

import gloamrest

CLI = os.environ["GLOAMREST_CLI"]


def cli(*args):
    done = subprocess.run([CLI, "--fresh", *args], capture_output=True, text=True, timeout=120)
    return done


class PlayTest(unittest.TestCase):
    def test_summary_and_events_equal_the_command_line(self, tmp=None):
        cases = [("forest", "classic", 8, 3, 0.7), ("winter", "bosses", 6, 11, 0.2), ("sea", "classic", 5, 7, 1.0)]
        for level, mode, seconds, seed, skill in cases:
            with self.subTest(level=level, mode=mode):
                events_file = os.path.join(os.environ.get("TMPDIR", "/tmp"), f"py-events-{os.getpid()}-{level}.jsonl")
                done = cli("play", "--json", "--level", level, "--mode", mode, "--seconds", str(seconds),
                           "--seed", str(seed), "--bot-skill", str(skill), "--events", events_file)
                self.assertEqual(done.returncode, 0, done.stderr)
                with open(events_file) as f:
                    lines = f.read().splitlines()
                os.unlink(events_file)
                got = gloamrest.play(level=level, mode=mode, seconds=seconds, seed=seed, bot_skill=skill, events=True)
                events = got.pop("events")
                self.assertEqual(got, json.loads(done.stdout))
                self.assertEqual(events, [json.loads(line) for line in lines])
                self.assertGreater(len(events), 0)

    def test_without_events_the_dict_has_none(self):
        self.assertNotIn("events", gloamrest.play(seconds=2))

    def test_bad_options_raise_value_error_with_the_command_line_sentence(self):
        cases = [
            (dict(level="moon"), "the level must be forest, winter or sea, not 'moon'"),
            (dict(mode="duel"), "the mode must be classic or bosses, not 'duel'"),
            (dict(seconds=0), "--seconds must be more than 0"),
            (dict(bot_skill=1.5), "--bot-skill must be between 0 and 1"),
            (dict(seed=-1), "the seed must be 0 to"),
            (dict(scenes=""), "empty path"),
        ]
        for options, sentence in cases:
            with self.subTest(options=options):
                with self.assertRaises(ValueError) as caught:
                    gloamrest.play(seconds=options.pop("seconds", 2), **options)
                self.assertIn(sentence, str(caught.exception))

    def test_a_scene_folder_that_does_not_load_is_named(self):
        with self.assertRaises(ValueError) as caught:
            gloamrest.play(seconds=2, scenes="/nonexistent/scenes")
        self.assertIn("/nonexistent/scenes", str(caught.exception))

    def test_the_gil_is_free_while_a_match_runs(self):
        # Python code on another thread goes on while the match runs in C++;
        # were the GIL held, nothing would run between the call's start and end.
        expected = gloamrest.play(seconds=1200, seed=5)
        span = {}

        def match():
            span["start"] = time.perf_counter()
            span["result"] = gloamrest.play(seconds=1200, seed=5)
            span["end"] = time.perf_counter()

        runner = threading.Thread(target=match)
        ticks = []
        runner.start()
        while runner.is_alive():
            ticks.append(time.perf_counter())
        runner.join()
        during = sum(1 for t in ticks if span["start"] < t < span["end"])
        self.assertEqual(span["result"], expected)
        self.assertGreater(during, 100, f"{during} ticks in {span['end'] - span['start']:.3f} s of match")

    def test_threads_give_each_match_its_own_result(self):
        seeds = [5, 6, 7, 8]
        expected = [gloamrest.play(seconds=20, seed=s) for s in seeds]
        results = [None] * len(seeds)
        threads = [threading.Thread(target=lambda i=i: results.__setitem__(i, gloamrest.play(seconds=20, seed=seeds[i])))
                   for i in range(len(seeds))]
        for t in threads:
            t.start()
        for t in threads:
            t.join()
        self.assertEqual(results, expected)
        self.assertNotEqual(expected[0], expected[1])

if __name__ == "__main__":
    unittest.main()
