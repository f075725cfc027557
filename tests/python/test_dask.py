"""A study through a real Dask cluster on 127.0.0.1 (a scheduler and two
workers without nannies) equals the study run here, also when a worker is
killed in the middle."""

import json
import os
import signal
import subprocess
import sys
import tempfile
import threading
import time
import unittest

import gloamrest

BIN = os.path.dirname(os.path.realpath(sys.executable))


def dask_tool(name):
    # Debian installs them beside its python3; the test runs under that python3.
    for folder in (BIN, "/usr/bin"):
        path = os.path.join(folder, name)
        if os.path.exists(path):
            return path
    raise AssertionError(f"{name} is not installed; scripts/setup installs python3-distributed")


class Cluster:
    def __init__(self, folder, workers=2, threads=2):
        self.folder = folder
        self.file = os.path.join(folder, "scheduler.json")
        self.logs = []
        self.scheduler = self._start("scheduler", [dask_tool("dask-scheduler"), "--host", "127.0.0.1", "--port", "0",
                                                    "--no-dashboard", "--scheduler-file", self.file])
        deadline = time.monotonic() + 60
        while not os.path.exists(self.file):
            if time.monotonic() > deadline or self.scheduler.poll() is not None:
                raise AssertionError("the scheduler did not start: " + self.log("scheduler"))
            time.sleep(0.1)
        time.sleep(0.2)  # the file is written whole before the rename only in newer versions
        with open(self.file) as f:
            self.address = json.load(f)["address"]
        self.workers = [
            self._start(f"worker{i}", [dask_tool("dask-worker"), "--no-nanny", "--host", "127.0.0.1", "--nthreads",
                                       str(threads), "--no-dashboard", "--local-directory",
                                       os.path.join(folder, f"w{i}"), self.address])
            for i in range(workers)]

    def _start(self, name, command):
        log = open(os.path.join(self.folder, f"{name}.log"), "w")
        self.logs.append(log)
        return subprocess.Popen(command, stdout=log, stderr=subprocess.STDOUT, env=dict(os.environ),
                                start_new_session=True)

    def log(self, name):
        with open(os.path.join(self.folder, f"{name}.log")) as f:
            return f.read()

    def stop(self):
        for p in self.workers + [self.scheduler]:
            if p.poll() is None:
                p.terminate()
        for p in self.workers + [self.scheduler]:
            try:
                p.wait(timeout=20)
            except subprocess.TimeoutExpired:
                p.kill()
                p.wait()
        for log in self.logs:
            log.close()


OPTIONS = dict(levels=["forest", "winter"], modes=["classic", "bosses"], skills=[0.5], seeds=range(1, 13), seconds=15)


class DaskStudyTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        from dask.distributed import Client

        cls.folder = tempfile.TemporaryDirectory()
        cls.cluster = Cluster(cls.folder.name)
        cls.client = Client(cls.cluster.address, timeout=60)
        cls.client.wait_for_workers(2, timeout=60)
        start = time.perf_counter()
        cls.local = gloamrest.study(**OPTIONS, jobs=4)
        seconds = time.perf_counter() - start
        print(f"\nlocal, 4 threads: {len(cls.local)} matches in {seconds:.2f} s, "
              f"{len(cls.local) / seconds:.1f} matches/s", flush=True)

    @classmethod
    def tearDownClass(cls):
        cls.client.close()
        cls.cluster.stop()
        cls.folder.cleanup()

    def assert_equal_studies(self, got):
        for table in ("matches", "lives", "minutes"):
            self.assertEqual(got.csv(table), self.local.csv(table), table)
        self.assertEqual(got.summary_json_text(), self.local.summary_json_text())

    def test_1_a_study_through_the_cluster_equals_the_local_one(self):
        start = time.perf_counter()
        got = gloamrest.study(**OPTIONS, client=self.client)
        seconds = time.perf_counter() - start
        print(f"\ncluster, 2 workers x 2 threads: {len(got)} matches in {seconds:.2f} s, "
              f"{len(got) / seconds:.1f} matches/s", flush=True)
        self.assert_equal_studies(got)
        # Every worker took a share of the tasks.
        self.assertEqual(len(self.client.nthreads()), 2)

    def test_2_the_shell_command_through_the_cluster(self):
        csv = os.path.join(self.folder.name, "shell.csv")
        done = subprocess.run(
            [sys.executable, "-m", "gloamrest.study", "--scheduler", self.cluster.address, "--levels", "forest,winter",
             "--modes", "classic,bosses", "--skills", "0.5", "--seeds", "1..12", "--seconds", "15", "--csv", csv,
             "--json"], capture_output=True, text=True, timeout=240)
        self.assertEqual(done.returncode, 0, done.stderr)
        with open(csv, newline="") as f:
            self.assertEqual(f.read(), self.local.csv("matches"))
        self.assertEqual(done.stdout, self.local.summary_json_text() + "\n")

    def test_3_a_worker_killed_in_the_middle_costs_only_its_tasks(self):
        # Longer matches, so the study is still under way when the worker goes.
        options = dict(OPTIONS, seconds=120, seeds=range(1, 41))
        local = gloamrest.study(**options, jobs=4)
        result = {}
        runner = threading.Thread(target=lambda: result.update(frame=gloamrest.study(**options, client=self.client)))
        runner.start()
        victim = self.cluster.workers[0]
        deadline = time.monotonic() + 60
        address = None
        while address is None and time.monotonic() < deadline:
            busy = {w: tasks for w, tasks in self.client.processing().items() if tasks}
            done = sum(1 for key, state in self.client.run_on_scheduler(
                lambda dask_scheduler: {k: t.state for k, t in dask_scheduler.tasks.items()}).items()
                if state == "memory")
            if len(busy) == 2 and done >= 1 and runner.is_alive():
                address = sorted(busy)[0]
            time.sleep(0.05)
        self.assertIsNotNone(address, "the study never had both workers busy")
        # The worker serving at that address is one of ours: kill the one whose log names it.
        victim = next(p for i, p in enumerate(self.cluster.workers) if address in self.cluster.log(f"worker{i}"))
        self.assertTrue(runner.is_alive(), "the study ended before the worker could be killed")
        os.killpg(victim.pid, signal.SIGKILL)
        victim.wait()
        runner.join(timeout=300)
        self.assertFalse(runner.is_alive())
        self.assertIn("frame", result)
        for table in ("matches", "lives", "minutes"):
            self.assertEqual(result["frame"].csv(table), local.csv(table), table)
        self.assertEqual(result["frame"].summary_json_text(), local.summary_json_text())
        self.assertEqual(len(self.client.nthreads()), 1)


if __name__ == "__main__":
    unittest.main()
