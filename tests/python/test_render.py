"""MatchEnv.render(): the window's picture of the match, painted without a display."""

import time
import unittest

import numpy as np

import gloamrest
from gloamrest import _gloamrest
from gloamrest.env import NOTHING, PLAIN, SWIPE

needs_render = unittest.skipUnless(_gloamrest.CAN_RENDER, "built without the window's drawing code")


def until_a_plain_zombie(env, observation, within=9.0, steps=600):
    """Steps with no input until a plain zombie is on screen within `within` of the
    player (large enough to tell apart); its observed (x, y)."""
    for _ in range(steps):
        for x, y, kind, distance in observation["zombies"][: observation["zombie_count"]]:
            if int(kind) == PLAIN and distance <= within:
                return observation, (float(x), float(y))
        observation, _, terminated, truncated, _ = env.step(NOTHING)
        assert not (terminated or truncated), "the episode ended before a plain zombie came"
    raise AssertionError("no plain zombie came on screen")


def patch(image, x, y, half=30):
    """The square of the picture around a point the observation gives (y up from the bottom)."""
    row = image.shape[0] - int(round(y))
    column = int(round(x))
    return image[max(0, row - half): row + half, max(0, column - half): column + half].astype(np.int32)


class RenderTest(unittest.TestCase):
    @needs_render
    def test_a_frame_shows_the_zombies_and_the_hud(self):
        env = gloamrest.MatchEnv(seconds=60, render_mode="rgb_array")
        observation, _ = env.reset(seed=1)
        empty = env.render()
        width, height = env.screen_size
        self.assertEqual(empty.shape, (height, width, 3))
        self.assertEqual(empty.dtype, np.uint8)
        observation, (x, y) = until_a_plain_zombie(env, observation)
        image = env.render()
        # Where the observation sees the zombie, the picture shows it over the ground that was
        # there (green on green: a good part of the square changes, not all of it).
        changed = (np.abs(patch(image, x, y, 20) - patch(empty, x, y, 20)).sum(axis=2) > 40).mean()
        self.assertGreater(changed, 0.2, f"nothing drawn at the zombie's place ({x:.0f}, {y:.0f})")
        # The HUD: the score and the buttons' captions are white over the dark sky of the top band.
        top = image[: height // 10]
        white = np.all(top > 225, axis=2).sum()
        self.assertGreater(white, 500, "no HUD text in the top band")
        # Below it the world: no flat picture anywhere.
        self.assertGreater(len(np.unique(image.reshape(-1, 3), axis=0)), 1000)

    @needs_render
    def test_the_picture_changes_as_the_match_goes(self):
        env = gloamrest.MatchEnv(seconds=60, render_mode="rgb_array")
        observation, _ = env.reset(seed=1)
        observation, (x, y) = until_a_plain_zombie(env, observation)
        before = env.render()
        for _ in range(20):
            observation, *_ = env.step(NOTHING)
        after = env.render()
        self.assertFalse(np.array_equal(before, after))
        # The score counts a point a frame: its digits at the top change.
        top = slice(0, env.screen_size[1] // 10)
        self.assertFalse(np.array_equal(before[top], after[top]))
        # The zombie walked on: its old place looks different.
        self.assertGreater(np.abs(patch(after, x, y) - patch(before, x, y)).mean(), 3)

    @needs_render
    def test_the_same_seed_renders_the_same(self):
        def pictures():
            env = gloamrest.MatchEnv(seconds=30, render_mode="rgb_array")
            observation, _ = env.reset(seed=5)
            until_a_plain_zombie(env, observation)
            out = []
            for _ in range(6):
                for _ in range(5):
                    env.step(NOTHING)
                out.append(env.render())
            return out

        first, second = pictures(), pictures()
        for a, b in zip(first, second):
            np.testing.assert_array_equal(a, b)
        self.assertFalse(np.array_equal(first[0], first[-1]))

    @needs_render
    def test_a_swipe_shows_and_painting_leaves_the_match_alone(self):
        def episode(swipe, render_mode):
            env = gloamrest.MatchEnv(seconds=30, frames_per_step=4, render_mode=render_mode)
            observation, _ = env.reset(seed=5)
            observation, (x, y) = until_a_plain_zombie(env, observation)
            actions = [{"type": SWIPE, "start": (x, y), "end": (x + 160, y)} if swipe else NOTHING] + [NOTHING] * 12
            trace, pictures = [], []
            for action in actions:
                observation, reward, terminated, truncated, info = env.step(action)
                trace.append((observation["zombies"].copy(), reward, info["kills"]))
                if render_mode:
                    pictures.append(env.render())
            return trace, pictures, (x, y)

        painted, swiped, (x, y) = episode(True, "rgb_array")
        plain, _, _ = episode(True, None)
        _, still, _ = episode(False, "rgb_array")
        # The same observations, rewards and kills with and without the picture.
        self.assertEqual(len(painted), len(plain))
        for (za, ra, ka), (zb, rb, kb) in zip(painted, plain):
            np.testing.assert_array_equal(za, zb)
            self.assertEqual((ra, ka), (rb, kb))
        # Right after the swipe its trail and the knocked zombie are where it went.
        row = swiped[0].shape[0] - int(round(y))
        band = slice(max(0, row - 40), row + 40)
        columns = slice(int(x) - 20, int(x) + 180)
        self.assertGreater(np.abs(swiped[0][band, columns].astype(int) - still[0][band, columns]).mean(), 10)

    @needs_render
    def test_render_without_render_mode_and_its_errors(self):
        env = gloamrest.MatchEnv(seconds=5)
        with self.assertRaisesRegex(RuntimeError, r"call reset\(\) first"):
            env.render()
        env.reset(seed=2)
        env.step(NOTHING)
        image = env.render()  # follows the frames from here on
        self.assertEqual(image.shape, (env.screen_size[1], env.screen_size[0], 3))
        env.reset(seed=2)  # a new episode's engine: the picture follows it
        self.assertEqual(env.render().shape, image.shape)
        with self.assertRaisesRegex(ValueError, "render_mode must be None or 'rgb_array'"):
            gloamrest.MatchEnv(seconds=5, render_mode="human")
        self.assertIn("rgb_array", env.metadata["render_modes"])
        self.assertEqual(env.metadata["render_fps"], 15)

    @needs_render
    def test_time_per_render(self):
        env = gloamrest.MatchEnv(seconds=60, render_mode="rgb_array")
        env.reset(seed=1)
        for _ in range(60):
            env.step(NOTHING)
        env.render()  # the fonts' first lines
        start, count = time.perf_counter(), 20
        for _ in range(count):
            env.step(NOTHING)
            env.render()
        seconds = (time.perf_counter() - start) / count
        print(f"\nrender: {seconds * 1000:.1f} ms a step and its {env.screen_size[0]}x{env.screen_size[1]} picture",
              flush=True)

    @unittest.skipIf(_gloamrest.CAN_RENDER, "built with the window's drawing code")
    def test_without_the_drawing_code_render_says_why(self):
        env = gloamrest.MatchEnv(seconds=5)
        env.reset(seed=1)
        with self.assertRaisesRegex(NotImplementedError, "without the window's drawing code"):
            env.render()
        with self.assertRaisesRegex(NotImplementedError, "without the window's drawing code"):
            gloamrest.MatchEnv(seconds=5, render_mode="rgb_array")


if __name__ == "__main__":
    unittest.main()
