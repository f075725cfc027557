// The page's sound in headless Chromium: silent until the first touch, then
// the window's own sounds through Web Audio. What is heard is read through
// window.gloamrest.sounds() (the context's state, each playing voice with
// its gain, how often each sound started), never by recording the output.
import assert from 'node:assert/strict';
import {after, before, describe, test} from 'node:test';

import {launchBrowser, servePage, state, frames, tap, swipeUntilKill} from './serve.mjs';

const {browser, why} = await launchBrowser();

describe('the page\'s sound', {skip: browser ? false : `the browser cannot start: ${why}`}, () => {
  let server;
  before(async () => { server = await servePage(); });
  after(async () => {
    server?.stop();
    await browser?.close();
  });

  // A fresh profile with `stored` preferences ([key, "float", value] entries),
  // the page loaded and on its menu; no touch yet.
  async function openGame(context, stored = []) {
    const page = await context.newPage();
    const problems = [];
    page.on('pageerror', (e) => problems.push(e.message));
    page.problems = problems;
    await page.setViewport({width: 960, height: 540, hasTouch: true, isMobile: true});
    if (stored.length) {
      await page.evaluateOnNewDocument((entries) => {
        localStorage.setItem('gloamrest:prefs', JSON.stringify({entries}));
      }, stored);
    }
    await page.goto(server.address, {waitUntil: 'load'});
    await page.waitForFunction(() => window.gloamrest, {timeout: 30000});
    return page;
  }
  const sounds = (page) => page.evaluate(() => window.gloamrest.sounds());
  // Waits until `name` plays (a loop), and gives its voice.
  async function playing(page, prefix) {
    await page.waitForFunction((prefix) => window.gloamrest.sounds().playing.some((v) => v.name.startsWith(prefix)),
                               {timeout: 15000}, prefix);
    return (await sounds(page)).playing.filter((v) => v.name.startsWith(prefix));
  }

  test('nothing plays before the first touch; after it the context runs and the menu music plays at the stored volumes',
       async () => {
    const cases = [
      {what: 'music and master stored', stored: [['musicVolume', 'float', 0.5], ['mainVolume', 'float', 0.8]], gain: 0.4},
      {what: 'the master at a quarter', stored: [['musicVolume', 'float', 1], ['mainVolume', 'float', 0.25]], gain: 0.25},
      {what: 'no music volume stored: the music plays silently', stored: [], gain: 0},
    ];
    for (const c of cases) {
      const context = await browser.createBrowserContext();
      try {
        const page = await openGame(context, c.stored);
        await frames(page, 30);
        const silent = await sounds(page);
        assert.equal(silent.context, 'none', `${c.what}: a context before any touch`);
        assert.deepEqual(silent.playing, [], c.what);
        assert.deepEqual(silent.started, {}, c.what);

        // A touch near the canvas's foot, where no widget is: only the sound begins.
        const box = await page.evaluate(() => document.getElementById('game').getBoundingClientRect().toJSON());
        await page.touchscreen.tap(box.left + box.width / 2, box.top + box.height * 0.97);
        const music = await playing(page, 'menuMusic');
        const heard = await sounds(page);
        assert.equal(heard.context, 'running', c.what);
        assert.ok(heard.rate >= 8000, `${c.what}: rate ${heard.rate}`);
        assert.equal(music.length, 1, `${c.what}: ${JSON.stringify(heard.playing)}`);
        assert.equal(music[0].loop, true, `${c.what}: a two-minute track repeats its shorter sound`);
        assert.ok(Math.abs(music[0].gain - c.gain) < 1e-6, `${c.what}: gain ${music[0].gain}, not ${c.gain}`);
        assert.equal(heard.started[music[0].name], 1, `${c.what}: started once`);
        assert.equal((await state(page)).scene, 'menu', `${c.what}: the touch pressed something`);
        // Made at the context's rate: the buffer lasts the track's four bars, not
        // a length stretched by another rate.
        const beats = {menuMusic1: 92, menuMusic2: 104, menuMusic3: 80}[music[0].name];
        assert.ok(Math.abs(music[0].seconds - 16 * 60 / beats) < 1e-3, `${c.what}: ${music[0].seconds} s`);
        assert.deepEqual(page.problems, [], c.what);
      } finally {
        await context.close();
      }
    }
  });

  test('in a match the level theme replaces the menu music, and a swipe kill starts the swipe, knock and kill cues',
       async () => {
    const context = await browser.createBrowserContext();
    try {
      const page = await openGame(context, [['musicVolume', 'float', 0.6], ['mainVolume', 'float', 0.5]]);
      await tap(page, 'Canvas/Select/Classic');  // the first touch
      await playing(page, 'menuMusic');
      await tap(page, 'Canvas/Select/Forest');
      const theme = await playing(page, 'levelTheme');
      assert.equal(theme.length, 1);
      assert.equal(theme[0].loop, true);
      assert.ok(Math.abs(theme[0].gain - 0.3) < 1e-6, `the level theme at music × master: ${theme[0].gain}`);
      assert.ok(Math.abs(theme[0].seconds - 8) < 1e-3, `four bars at 120 beats a minute: ${theme[0].seconds}`);
      assert.deepEqual((await sounds(page)).playing.filter((v) => v.name.startsWith('menuMusic')), [],
                       'the menu music ended with the menu');

      await page.waitForFunction(() => window.gloamrest.walkers().length > 0, {timeout: 30000});
      await swipeUntilKill(page);
      const {started, playing: now} = await sounds(page);
      for (const cue of ['swipe', 'knock', 'kill'])
        assert.ok(started[cue] >= 1, `the ${cue} cue did not start: ${JSON.stringify(started)}`);
      assert.equal(started.levelTheme, 1, 'the theme started once and loops');
      assert.ok(now.every((v) => v.gain <= 0.5 + 1e-6), `nothing louder than the master: ${JSON.stringify(now)}`);
      assert.deepEqual(page.problems, []);
    } finally {
      await context.close();
    }
  });
});
