"""Plain descriptions of what an environment observes and takes, in the shape
Gymnasium's spaces have (shape, low, high, dtype, a seeded sample()), without
needing Gymnasium."""

import numpy as np


class Space:
    """A set of values with a seeded generator for sample()."""

    def __init__(self, seed=None):
        self._rng = np.random.default_rng(seed)

    def seed(self, seed=None):
        """Restarts the generator sample() draws from; returns the seed."""
        self._rng = np.random.default_rng(seed)
        return seed


class Box(Space):
    """Numbers in [low, high], of one shape and dtype."""

    def __init__(self, low, high, shape=(), dtype=np.float32, seed=None):
        super().__init__(seed)
        self.shape = tuple(shape)
        self.dtype = np.dtype(dtype)
        self.low = np.broadcast_to(np.asarray(low, dtype=self.dtype), self.shape).copy()
        self.high = np.broadcast_to(np.asarray(high, dtype=self.dtype), self.shape).copy()

    def sample(self):
        if np.issubdtype(self.dtype, np.integer):
            return self._rng.integers(self.low, self.high, endpoint=True, size=self.shape).astype(self.dtype)
        return self._rng.uniform(self.low, self.high, size=self.shape).astype(self.dtype)

    def contains(self, x):
        x = np.asarray(x)
        return x.shape == self.shape and bool(np.all(x >= self.low) and np.all(x <= self.high))

    def __repr__(self):
        return f"Box({self.low.min()}, {self.high.max()}, {self.shape}, {self.dtype})"


class Discrete(Space):
    """One of 0 .. n-1."""

    def __init__(self, n, seed=None):
        super().__init__(seed)
        self.n = int(n)
        self.shape = ()
        self.dtype = np.dtype(np.int64)

    def sample(self):
        return int(self._rng.integers(self.n))

    def contains(self, x):
        return isinstance(x, (int, np.integer)) and 0 <= int(x) < self.n

    def __repr__(self):
        return f"Discrete({self.n})"


class Text(Space):
    """A short label as shown on screen."""

    def __init__(self, max_length, seed=None):
        super().__init__(seed)
        self.max_length = max_length
        self.shape = ()
        self.dtype = np.dtype(object)

    def sample(self):
        return str(self._rng.integers(0, 10 ** min(self.max_length, 3)))

    def contains(self, x):
        return isinstance(x, str) and len(x) <= self.max_length

    def __repr__(self):
        return f"Text({self.max_length})"


class Dict(Space):
    """Named spaces; sample() gives a dict. Each part draws from its own
    generator, all seeded from this one's seed."""

    def __init__(self, spaces, seed=None):
        self.spaces = dict(spaces)
        super().__init__(seed)
        self.seed(seed)

    def seed(self, seed=None):
        seeds = np.random.SeedSequence(seed).spawn(len(self.spaces))
        for space, s in zip(self.spaces.values(), seeds):
            space.seed(s)
        return seed

    def sample(self):
        return {name: space.sample() for name, space in self.spaces.items()}

    def contains(self, x):
        return isinstance(x, dict) and x.keys() == self.spaces.keys() and all(
            self.spaces[k].contains(v) for k, v in x.items())

    def __getitem__(self, name):
        return self.spaces[name]

    def __repr__(self):
        return "Dict(" + ", ".join(f"{k}: {v!r}" for k, v in self.spaces.items()) + ")"
