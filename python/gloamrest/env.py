"""A bot environment over a headless match, with the conventions of
Gymnasium's Env (reset, step, observation_space, action_space, render)."""

import numpy as np

from . import _gloamrest
from . import spaces

#: The action types: the value of the action's "type".
NOTHING, SWIPE, TAP, SKILL, WIND = range(5)
#: The zombie kinds of the observation's "zombies" column 2.
PLAIN, JUMPING, BOSS, TELEKINETIC = range(4)


class MatchEnv:
    """A match a bot plays step by step.

    Each step runs ``frames_per_step`` frames (1/60 s of game time each).

    **Observation** (a dict, what a player sees on screen):

    - ``zombies``: float32 (16, 4), one row a zombie on screen not yet knocked,
      nearest first, zero rows after ``zombie_count``: screen x and y (pixels,
      y up from the bottom, as input takes them), kind (0 plain, 1 jumping,
      2 boss, 3 telekinetic) and distance to the player (world units);
    - ``zombie_count``: the rows in use;
    - ``health``: the health bar, 0 to 1;
    - ``skill_label`` and ``skill_stock``: the skill button's count label, and
      it read as a number;
    - ``wind``: the wind bar's fill, 0 to 1 (the wind fires at 1);
    - ``grabbed`` and ``grab_position``: the telekinetic zombie holds the
      player, and where it is on screen;
    - ``time``: game seconds since the match started.

    **Action** (a dict, or just a type): ``type`` 0 nothing, 1 swipe from
    ``start`` to ``end``, 2 tap at ``start``, 3 the skill button, 4 the wind
    button; ``start`` and ``end`` are screen points (pixels). They reach the
    game as injected mouse input, as the autoplayer's do: the press on a step's
    first frame, the release on its second.

    **Reward**: the score gained in the step (the game's counter: a point a
    frame alive), minus ``DEATH_PENALTY`` (1000) on the step the player dies.

    An episode is **terminated** at the first death and **truncated** when
    ``seconds`` of game time have run. The same seed and actions give the same
    observations and rewards.

    **render()** returns the screen as the window (``gloamrest-desktop``)
    shows it at the engine's screen size: a uint8 numpy array (height, width,
    3), RGB, rows from the top (a zombie observed at (x, y) is in row
    ``height - y``). It is painted without a window or display. With
    ``render_mode="rgb_array"`` the picture follows every frame from the
    start, so its swipe trail, pop-ups and shake are there from the first
    render; without it the first render() starts following. A module built
    without the window's drawing code (no SDL2 at build time) raises
    NotImplementedError saying so.
    """

    metadata = {"render_modes": ["rgb_array"] if _gloamrest.CAN_RENDER else [], "render_fps": 15}
    DEATH_PENALTY = _gloamrest.DEATH_PENALTY

    def __init__(self, level="forest", mode="classic", seconds=60.0, frames_per_step=4, scenes=None,
                 render_mode=None):
        if render_mode not in (None, "rgb_array"):
            raise ValueError(f"render_mode must be None or 'rgb_array', not {render_mode!r}")
        if render_mode is not None and not _gloamrest.CAN_RENDER:
            raise NotImplementedError(_gloamrest.RENDER_UNAVAILABLE)
        self._core = _gloamrest.MatchEnvCore(level, mode, float(seconds), int(frames_per_step), scenes)
        self.level, self.mode, self.seconds, self.frames_per_step = level, mode, float(seconds), int(frames_per_step)
        self.metadata = dict(self.metadata, render_fps=60 / self.frames_per_step)
        self.render_mode = render_mode
        if render_mode == "rgb_array":
            self._core.follow_frames()
        w, h = float(self._core.screen_width), float(self._core.screen_height)
        self.screen_size = (int(w), int(h))
        n = _gloamrest.MAX_ZOMBIES
        far = np.float32(1e6)
        self.observation_space = spaces.Dict({
            "zombies": spaces.Box(np.zeros((n, 4)), np.tile([w, h, 3, far], (n, 1)), (n, 4), np.float32),
            "zombie_count": spaces.Discrete(n + 1),
            "health": spaces.Box(0, 1, (), np.float32),
            "skill_label": spaces.Text(8),
            "skill_stock": spaces.Box(0, 999, (), np.int64),
            "wind": spaces.Box(0, 1, (), np.float32),
            "grabbed": spaces.Discrete(2),
            "grab_position": spaces.Box([0, 0], [w, h], (2,), np.float32),
            "time": spaces.Box(0, self.seconds, (), np.float64),
        })
        self.action_space = spaces.Dict({
            "type": spaces.Discrete(5),
            "start": spaces.Box([0, 0], [w, h], (2,), np.float32),
            "end": spaces.Box([0, 0], [w, h], (2,), np.float32),
        })
        self._next_seed = 1

    def reset(self, seed=None, options=None):
        """Starts an episode from the menu. Without a seed, the seed after the
        last one (1 at first). Returns (observation, info)."""
        if seed is None:
            seed = self._next_seed
        seed = int(seed)
        if not 0 <= seed < 2 ** 32:
            raise ValueError(f"the seed must be 0 to {2 ** 32 - 1}, not {seed}")
        self._next_seed = (seed + 1) % 2 ** 32
        self.action_space.seed(seed)
        observation = self._core.reset(seed)
        return observation, {"seed": seed, "time": observation["time"]}

    def step(self, action):
        """Returns (observation, reward, terminated, truncated, info)."""
        if isinstance(action, dict):
            kind = int(action.get("type", NOTHING))
            x0, y0 = action.get("start", (0.0, 0.0))
            x1, y1 = action.get("end", (x0, y0))
        else:
            kind, x0, y0, x1, y1 = int(action), 0.0, 0.0, 0.0, 0.0
        return self._core.step(kind, float(x0), float(y0), float(x1), float(y1))

    def render(self):
        """The screen now: uint8 (height, width, 3), RGB, rows from the top."""
        if not _gloamrest.CAN_RENDER:
            raise NotImplementedError(_gloamrest.RENDER_UNAVAILABLE)
        return self._core.render()

    def close(self):
        self._core = None
