"""study() from Python gives the command line's tables and summary."""

import os
import subprocess
import tempfile
import unittest

import gloamrest

CLI = os.environ["GLOAMREST_CLI"]
SCENES = os.environ["GLOAMREST_SCENES"]


def cli_study(folder, *args):
    files = {name: os.path.join(folder, f"{name}.csv") for name in ("matches", "lives", "minutes")}
    done = subprocess.run([CLI, "study", *args, "--csv", files["matches"], "--lives-csv", files["lives"],
                           "--minutes-csv", files["minutes"], "--json"], capture_output=True, text=True, timeout=240)
    if done.returncode != 0:
        raise AssertionError(done.stderr)
    tables = {}
    for name, file in files.items():
        with open(file, newline="") as f:
            tables[name] = f.read()
    return tables, done.stdout


class StudyTest(unittest.TestCase):
    def test_tables_and_summary_equal_the_command_line(self):
        with tempfile.TemporaryDirectory() as folder:
            tables, summary = cli_study(folder, "--levels", "forest,sea", "--modes", "classic", "--skills", "0.3,0.9",
                                        "--seeds", "1..4", "--seconds", "20", "--variant", f"copy={SCENES}",
                                        "--jobs", "3")
        frame = gloamrest.study(levels=["sea", "forest"], modes=["classic"], skills=[0.9, 0.3], seeds=range(1, 5),
                                seconds=20, variants={"copy": SCENES}, jobs=3)
        self.assertEqual(frame.csv("matches"), tables["matches"])
        self.assertEqual(frame.csv("lives"), tables["lives"])
        self.assertEqual(frame.csv("minutes"), tables["minutes"])
        self.assertEqual(frame.summary_json_text() + "\n", summary)
        self.assertEqual(len(frame), 2 * 2 * 2 * 4)
        self.assertEqual(list(frame.columns), tables["matches"].splitlines()[0].split(","))
        self.assertEqual(len(frame.lives()), frame["lives"].sum())
        self.assertGreater(len(frame.minutes()), 0)

    def test_threads_do_not_change_the_result_and_seed_lists_work(self):
        one = gloamrest.study(seeds=[3, 1, 2], seconds=10, jobs=1)
        many = gloamrest.study(seeds="1..3", seconds=10, jobs=4)
        self.assertEqual(one.csv("matches"), many.csv("matches"))
        self.assertEqual(one.summary_json_text(), many.summary_json_text())
        self.assertEqual(list(one["seed"]), [1, 2, 3])

    def test_bad_options_raise_value_error_with_the_command_line_sentence(self):
        cases = [
            (dict(levels=["moon"]), "moon"),
            (dict(skills=[2]), "--skills must each be between 0 and 1"),
            (dict(seeds="5..1"), "--seeds must be A..B"),
            (dict(seeds=[1, 1]), "twice"),
            (dict(seconds=0), "--seconds must be more than 0"),
            (dict(variants=["bad name=/tmp"]), "--variant must be NAME=SCENEDIR"),
            (dict(variants=["v=/nonexistent"]), "is not a scene folder"),
            (dict(jobs=100000), "--jobs 100000 is more than"),
        ]
        for options, sentence in cases:
            with self.subTest(options=options):
                with self.assertRaises(ValueError) as caught:
                    gloamrest.study(seconds=options.pop("seconds", 5), **options)
                self.assertIn(sentence, str(caught.exception))


if __name__ == "__main__":
    unittest.main()
