"""Gloamrest from Python: headless matches (play), studies over a grid of
matches (study, on threads or a Dask cluster) and a bot environment
(MatchEnv). Errors carry the command line's sentence; options out of range
raise ValueError."""

import json

from . import _gloamrest
from ._study import StudyFrame, study
from .env import MatchEnv

__all__ = ["play", "study", "StudyFrame", "MatchEnv"]


def play(level="forest", mode="classic", seconds=60.0, seed=1, bot_skill=0.7, scenes=None, events=False):
    """One headless match as ``gloamrest --fresh play --json`` runs it: the
    summary as a dict (the same content). With ``events=True`` the dict also
    holds ``events``, the ``--events`` lines as dicts. ``scenes`` names a scene
    folder with build.json instead of the built-in scenes."""
    summary, lines = _gloamrest.play(level, mode, float(seconds), _seed(seed), float(bot_skill), scenes, bool(events))
    out = json.loads(summary)
    if events:
        out["events"] = [json.loads(line) for line in lines]
    return out


def _seed(seed):
    seed = int(seed)
    if not 0 <= seed < 2 ** 32:
        raise ValueError(f"the seed must be 0 to {2 ** 32 - 1}, not {seed}")
    return seed

