"""MatchEnv: determinism, what a swipe does, how episodes end, a random policy."""

import time
import unittest

import numpy as np

import gloamrest
from gloamrest.env import BOSS, NOTHING, PLAIN, SWIPE


def nearest_plain(observation):
    for x, y, kind, distance in observation["zombies"][: observation["zombie_count"]]:
        if int(kind) == PLAIN:
            return x, y
    return None


class MatchEnvTest(unittest.TestCase):
    def run_actions(self, env, seed, actions):
        observation, _ = env.reset(seed=seed)
        trace = [observation]
        rewards = []
        for action in actions:
            observation, reward, terminated, truncated, info = env.step(action)
            trace.append(observation)
            rewards.append(reward)
            if terminated or truncated:
                break
        return trace, rewards

    def assert_same_trace(self, a, b):
        self.assertEqual(len(a), len(b))
        for x, y in zip(a, b):
            self.assertEqual(x.keys(), y.keys())
            for key in x:
                np.testing.assert_array_equal(np.asarray(x[key]), np.asarray(y[key]), err_msg=key)

    def test_same_seed_and_actions_give_the_same_observations_and_rewards(self):
        env = gloamrest.MatchEnv(seconds=20)
        env.action_space.seed(4)
        actions = [env.action_space.sample() for _ in range(120)]
        first = self.run_actions(env, 9, actions)
        second = self.run_actions(gloamrest.MatchEnv(seconds=20), 9, actions)
        self.assert_same_trace(first[0], second[0])
        self.assertEqual(first[1], second[1])
        other = self.run_actions(env, 10, actions)
        self.assertFalse(all(np.array_equal(a["zombies"], b["zombies"]) for a, b in zip(first[0], other[0])))

    def test_a_swipe_at_the_nearest_plain_zombie_kills_it(self):
        def episode(swipe):
            env = gloamrest.MatchEnv(seconds=60)
            observation, _ = env.reset(seed=1)
            # Wait for a plain zombie on screen with no boss about (a boss's blow ends the life at once).
            for _ in range(900):
                kinds = [int(k) for k in observation["zombies"][: observation["zombie_count"], 2]]
                if PLAIN in kinds and BOSS not in kinds:
                    break
                observation, _, terminated, truncated, info = env.step(NOTHING)
                self.assertFalse(terminated or truncated)
            target = nearest_plain(observation)
            self.assertIsNotNone(target, "no plain zombie came on screen")
            x, y = target
            dx = 140.0 if x >= env.screen_size[0] / 2 else -140.0
            action = {"type": SWIPE, "start": (x, y), "end": (x + dx, y)} if swipe else NOTHING
            observation, reward, terminated, truncated, info = env.step(action)
            # The kill counts once the knocked zombie's death sequence ends.
            for _ in range(120):
                if info["kills_plain"] or terminated or truncated:
                    break
                observation, reward, terminated, truncated, info = env.step(NOTHING)
            return info["kills_plain"], info["kills"]

        self.assertEqual(episode(swipe=True), (1, 1))
        self.assertEqual(episode(swipe=False), (0, 0))

    def test_a_player_who_does_nothing_dies_and_the_episode_is_terminated(self):
        env = gloamrest.MatchEnv(seconds=600, frames_per_step=30)
        env.reset(seed=1)
        for _ in range(600 * 60 // 30 + 1):
            observation, reward, terminated, truncated, info = env.step(NOTHING)
            if terminated or truncated:
                break
        self.assertTrue(terminated)
        self.assertFalse(truncated)
        self.assertEqual(info["deaths"], 1)
        self.assertLess(reward, 0)
        self.assertLessEqual(reward, -env.DEATH_PENALTY + 30)
        with self.assertRaises(RuntimeError) as caught:
            env.step(NOTHING)
        self.assertIn("reset()", str(caught.exception))

    def test_the_time_limit_truncates(self):
        env = gloamrest.MatchEnv(seconds=1.0, frames_per_step=4)
        env.reset(seed=3)
        steps, total = 0, 0.0
        while True:
            observation, reward, terminated, truncated, info = env.step(NOTHING)
            steps += 1
            total += reward
            if terminated or truncated:
                break
        self.assertTrue(truncated)
        self.assertFalse(terminated)
        self.assertEqual(steps, 15)  # 60 frames, 4 a step
        self.assertGreaterEqual(observation["time"], 1.0)
        self.assertGreater(total, 0)

    def test_bad_options_and_calls(self):
        for options, sentence in [(dict(level="moon"), "the level must be"), (dict(frames_per_step=1), "frames_per_step"),
                                  (dict(seconds=-1), "seconds must be more than 0")]:
            with self.subTest(options=options):
                with self.assertRaisesRegex(ValueError, sentence):
                    gloamrest.MatchEnv(**options)
        with self.assertRaisesRegex(ValueError, "/nonexistent/scenes/build.json"):
            gloamrest.MatchEnv(seconds=5, scenes="/nonexistent/scenes").reset(seed=1)
        env = gloamrest.MatchEnv(seconds=5)
        with self.assertRaisesRegex(RuntimeError, "call reset"):
            env.step(NOTHING)
        env.reset(seed=1)
        with self.assertRaisesRegex(ValueError, "action type"):
            env.step(9)

    def test_spaces_are_seeded_and_hold_what_they_describe(self):
        env = gloamrest.MatchEnv(seconds=5)
        observation, _ = env.reset(seed=1)
        self.assertTrue(env.observation_space.contains(observation), observation)
        env.action_space.seed(7)
        a = [env.action_space.sample() for _ in range(5)]
        env.action_space.seed(7)
        b = [env.action_space.sample() for _ in range(5)]
        for x, y in zip(a, b):
            self.assertEqual(x["type"], y["type"])
            np.testing.assert_array_equal(x["start"], y["start"])
            self.assertTrue(env.action_space.contains(x))

    def test_a_random_policy_runs_ten_thousand_steps(self):
        env = gloamrest.MatchEnv(seconds=60, frames_per_step=2)
        env.reset(seed=1)
        env.action_space.seed(1)
        episodes, start = 1, time.perf_counter()
        for _ in range(10_000):
            observation, reward, terminated, truncated, info = env.step(env.action_space.sample())
            self.assertTrue(np.isfinite(reward))
            if terminated or truncated:
                env.reset()
                episodes += 1
        seconds = time.perf_counter() - start
        print(f"\nrandom policy: 10000 steps ({episodes} episodes) in {seconds:.2f} s, "
              f"{10_000 / seconds:.0f} steps/s", flush=True)


if __name__ == "__main__":
    unittest.main()
