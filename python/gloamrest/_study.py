"""Studies: a grid of headless matches (levels x modes x skills x variants x
seeds), run on threads here or as tasks on a Dask cluster, gathered into the
same tables either way."""

import io
import json
import math
import os

import pandas as pd

from . import _gloamrest


class StudyFrame(pd.DataFrame):
    """One row per match, the columns of the study's match CSV, with the
    other tables beside it: lives() (one row per life) and minutes() (per
    cell and minute of match), and the summary the command line prints."""

    _metadata = ["_tables"]

    @property
    def _constructor(self):
        return StudyFrame

    def lives(self):
        """One row per life: from the start, a revive or an again, to a death
        or the end of the match (censored), as the lives CSV holds them."""
        return _read(self._tables["lives_csv"])

    def minutes(self):
        """Per cell and minute of match: matches, time alive, deaths, kills,
        the hazard and the kills per minute, as the minutes CSV holds them."""
        return _read(self._tables["minutes_csv"])

    def summary(self):
        """The study's summary as ``gloamrest study --json`` prints it."""
        return json.loads(self._tables["summary_json"])

    def summary_json_text(self):
        """That summary as the one line of JSON text it prints."""
        return self._tables["summary_json"]

    def summary_text(self):
        """The summary table ``gloamrest study`` prints."""
        return self._tables["summary_text"]

    def csv(self, table="matches"):
        """The CSV text of a table (matches, lives, minutes), byte for byte as
        the command line writes it."""
        return self._tables[f"{table}_csv"]


def _read(text):
    # Variant names, levels, modes and causes are words; keep them as text.
    return pd.read_csv(io.StringIO(text), keep_default_na=False, na_values=[""])


def _seeds(seeds):
    if isinstance(seeds, str):
        return _gloamrest.parse_seeds(seeds)
    if isinstance(seeds, int):
        return [seeds]
    return [int(s) for s in seeds]


def _spec(levels, modes, skills, seeds, seconds, variants, scenes):
    """The study's options as plain values, which a task carries to a worker."""
    if isinstance(levels, str):
        levels = [levels]
    if isinstance(modes, str):
        modes = [modes]
    if isinstance(skills, (int, float)):
        skills = [skills]
    if isinstance(variants, dict):
        variants = [f"{name}={folder}" for name, folder in variants.items()]
    return {
        "levels": list(levels), "modes": list(modes), "skills": [float(s) for s in skills],
        "seeds": _seeds(seeds), "seconds": float(seconds), "variants": list(variants or []), "scenes": scenes,
    }


def _plan(spec, jobs=0):
    return _gloamrest.StudyPlan(spec["levels"], spec["modes"], spec["skills"], spec["seeds"], spec["seconds"],
                                spec["variants"], spec["scenes"], jobs)


def run_task(spec, begin, end):
    """One task: matches [begin, end) of the study, on one thread (a Dask
    worker runs as many tasks at once as it has threads)."""
    return _plan(spec).run(begin, end, 1)


def _jobs(jobs):
    if jobs is None:
        return 0
    if int(jobs) < 1:
        raise ValueError(f"jobs must be 1 or more threads, not {jobs}")
    return int(jobs)


def _frame(parts):
    tables = dict(zip(("matches_csv", "lives_csv", "minutes_csv", "summary_json", "summary_text"),
                      _gloamrest.join_parts(parts)))
    frame = StudyFrame(_read(tables["matches_csv"]))
    frame._tables = tables
    return frame


def tasks(plan, spec, threads):
    """[begin, end) ranges: a cell's seeds in pieces, about four pieces a
    worker thread, so a task runs many matches (a match takes milliseconds;
    a task per match would spend the time in the scheduler)."""
    seeds = len(spec["seeds"])
    cells = plan.size // seeds
    pieces_per_cell = max(1, math.ceil(4 * threads / cells))
    per_task = max(1, math.ceil(seeds / pieces_per_cell))
    return [(c * seeds + s, min(c * seeds + s + per_task, (c + 1) * seeds))
            for c in range(cells) for s in range(0, seeds, per_task)]


def study(levels=("forest",), modes=("classic",), skills=(0.7,), seeds=range(1, 2), seconds=60.0, variants=None,
          jobs=None, client=None, scenes=None):
    """A study over levels x modes x skills x variants x seeds, each match on a
    fresh profile, as ``gloamrest study`` runs it.

    ``seeds`` is a range, a list, one seed, or "A..B". ``variants`` is a list
    of "NAME=SCENEDIR" (or a dict NAME: SCENEDIR), each compared with the
    first, the built-in scenes (or ``scenes``) named base.

    Without ``client`` the matches run here on ``jobs`` threads (default: the
    cores), the GIL released. With ``client``, a dask.distributed.Client, the
    cells go to its workers as tasks of many seeds each; a worker that dies
    costs only its tasks, which the cluster runs again. The scene folders of
    variants must be at the same paths on the workers.

    Returns a StudyFrame: one row per match (the columns of the match CSV),
    with lives(), minutes() and summary() beside it; the tables are byte for
    byte the ones the command line writes for the same options.
    """
    spec = _spec(levels, modes, skills, seeds, seconds, variants, scenes)
    if client is not None and jobs is not None:
        raise ValueError("jobs is for a study on this machine; a cluster's workers run as many tasks as they "
                         "have threads")
    plan = _plan(spec, _jobs(jobs))  # refuses bad options here, before any task leaves
    if client is None:
        return _frame([plan.run(0, plan.size, 0)])
    threads = max(1, sum(client.nthreads().values()))
    ranges = tasks(plan, spec, threads)
    futures = client.map(run_task, [spec] * len(ranges), [b for b, _ in ranges], [e for _, e in ranges],
                         pure=False)
    return _frame(client.gather(futures))
