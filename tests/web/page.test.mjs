// The page in headless Chromium, driven as a player drives it: touches on
// the canvas, the gyro button, a reload. What the game says is read through
// window.gloamrest.state(), never from pixels.
import assert from 'node:assert/strict';
import {after, before, describe, test} from 'node:test';

import {launchBrowser, nativeCli, run, servePage} from './serve.mjs';

const {browser, why} = await launchBrowser();

describe('the page', {skip: browser ? false : `the browser cannot start: ${why}`}, () => {
  let server;
  before(async () => { server = await servePage(); });
  after(async () => {
    server?.stop();
    await browser?.close();
  });

  // A fresh profile (an incognito context), the page loaded and the game on its menu.
  async function openGame(context, viewport = {width: 960, height: 540}) {
    const page = await context.newPage();
    const problems = [];
    page.on('pageerror', (e) => problems.push(e.message));
    await page.setViewport({...viewport, hasTouch: true, isMobile: true});
    await page.goto(server.address, {waitUntil: 'load'});
    await page.waitForFunction(() => window.gloamrest, {timeout: 30000});
    page.problems = problems;
    return page;
  }
  const state = (page) => page.evaluate(() => window.gloamrest.state());
  const frames = (page, n) => page.evaluate((n) => new Promise((done) => {
    const next = () => (n-- > 0 ? requestAnimationFrame(next) : done());
    next();
  }), n);
  // A finger's tap on a widget's centre, as the touch screen sends it.
  async function tap(page, path) {
    const box = await page.evaluate((p) => window.gloamrest.widget(p), path);
    assert.ok(box && box.shown, `${path} is not on the screen: ${JSON.stringify(box)}`);
    await page.touchscreen.tap(box.x + box.width / 2, box.y + box.height / 2);
    await frames(page, 3);
  }

  test('buying with coins keeps the stock, and a reload shows it', async () => {
    const context = await browser.createBrowserContext();
    try {
      const page = await openGame(context);
      const fresh = await state(page);
      assert.equal(fresh.scene, 'menu');
      // A fresh profile's shop, as the command line shows it.
      const shop = JSON.parse(run(nativeCli, ['shop', 'show', '--fresh', '--json']).stdout);
      for (const [key, value] of Object.entries(shop)) assert.deepEqual(fresh[key], value, key);
      await tap(page, 'Canvas/Shop/Buy250');  // the sandbox store pays the pack
      await page.waitForFunction(() => window.gloamrest.state().coins === 250, {timeout: 10000});
      await tap(page, 'Canvas/Shop/BuyHand');
      const bought = await state(page);
      assert.equal(bought.hands, 1, JSON.stringify(bought));
      assert.ok(bought.coins < 250, `the hand cost nothing: ${JSON.stringify(bought)}`);

      await page.reload({waitUntil: 'load'});
      await page.waitForFunction(() => window.gloamrest, {timeout: 30000});
      const reloaded = await state(page);
      assert.equal(reloaded.hands, 1, JSON.stringify(reloaded));
      assert.equal(reloaded.coins, bought.coins);
      assert.deepEqual(page.problems, []);
    } finally {
      await context.close();
    }
  });

  test('with the origin not answering the time, the roulette refuses as offline', async () => {
    const context = await browser.createBrowserContext();
    try {
      const page = await openGame(context);
      await page.setRequestInterception(true);
      page.on('request', (r) => (r.method() === 'HEAD' ? r.abort('connectionrefused') : r.continue()));
      await tap(page, 'Canvas/RouletteButton');
      const refused = await state(page);
      assert.equal(refused.message, "the cooldown could not be checked: the page's origin did not answer when asked the time");
      assert.equal(await page.evaluate(() => localStorage.getItem('gloamrest:prefs')?.includes('timeRoulette') ?? false),
                   false, 'a refused press started a cooldown');
    } finally {
      await context.close();
    }
  });

  test('with the origin answering, the roulette takes its time and starts the cooldown', async () => {
    const context = await browser.createBrowserContext();
    try {
      const page = await openGame(context);
      await tap(page, 'Canvas/RouletteButton');
      await frames(page, 5);
      const s = await state(page);
      assert.equal(s.message, '');
      assert.ok(await page.evaluate(() => localStorage.getItem('gloamrest:prefs').includes('timeRoulette')));
    } finally {
      await context.close();
    }
  });

  test('a swipe across a zombie knocks it, and the kill is counted', async () => {
    const context = await browser.createBrowserContext();
    try {
      const page = await openGame(context);
      await tap(page, 'Canvas/Select/Classic');
      await tap(page, 'Canvas/Select/Forest');
      await page.waitForFunction(() => window.gloamrest.walkers().length > 0, {timeout: 30000});
      assert.equal((await state(page)).kills, 0);
      const box = await page.evaluate(() => document.getElementById('game').getBoundingClientRect().width);
      const reach = 140 * box / 1920;  // the autoplayer's fling, in page pixels
      for (let tries = 0; tries < 20 && (await state(page)).kills === 0; ++tries) {
        const walkers = await page.evaluate(() => window.gloamrest.walkers());
        if (walkers.length === 0) {
          await frames(page, 10);
          continue;
        }
        const {x, y} = walkers[0];
        await page.touchscreen.touchStart(x, y);
        await frames(page, 2);
        for (let step = 1; step <= 4; ++step) {
          await page.touchscreen.touchMove(x + (reach * step) / 4, y);
          await frames(page, 1);
        }
        await page.touchscreen.touchEnd();
        await frames(page, 60);
      }
      assert.ok((await state(page)).kills >= 1, JSON.stringify(await state(page)));
    } finally {
      await context.close();
    }
  });

  test('a link of the social panel opens in a new tab', async () => {
    const context = await browser.createBrowserContext();
    try {
      const page = await openGame(context);
      await tap(page, 'Canvas/SocialButton');
      const opened = new Promise((done) => context.once('targetcreated', done));
      // Not tap(): once the new tab is in front, this page gets no animation frames.
      const box = await page.evaluate(() => window.gloamrest.widget('Canvas/Social/Site'));
      assert.ok(box && box.shown, JSON.stringify(box));
      await page.touchscreen.tap(box.x + box.width / 2, box.y + box.height / 2);
      const tab = await opened;
      const {link} = JSON.parse(run(nativeCli, ['share', 'site', '--fresh', '--json']).stdout);
      assert.equal(tab.url().replace(/\/$/, ''), link.replace(/\/$/, ''));
      assert.equal(page.url(), server.address, 'the game\'s own page moved');
    } finally {
      await context.close();
    }
  });

  test('the phone\'s orientation reaches the gyroscope only after the gyro button', async () => {
    const context = await browser.createBrowserContext();
    try {
      const page = await openGame(context);
      const cdp = await page.createCDPSession();
      await tap(page, 'Canvas/Select/Classic');
      await tap(page, 'Canvas/Select/Forest');
      await page.waitForFunction(() => window.gloamrest.state().gyro.enabled, {timeout: 30000});
      await cdp.send('DeviceOrientation.setDeviceOrientationOverride', {alpha: 30, beta: 40, gamma: 10});
      await frames(page, 5);
      assert.deepEqual((await state(page)).gyro.attitude, [0, 0, 0, 1], 'the gyro fed the game before its button');

      await page.click('#gyro');
      await cdp.send('DeviceOrientation.setDeviceOrientationOverride', {alpha: 30, beta: 41, gamma: 10});
      await frames(page, 5);
      const [x, y, z, w] = (await state(page)).gyro.attitude;
      // z-x'-y'' turns of 30, 41 and 10 degrees.
      const d = Math.PI / 360, cx = Math.cos(41 * d), sx = Math.sin(41 * d), cy = Math.cos(10 * d),
            sy = Math.sin(10 * d), cz = Math.cos(30 * d), sz = Math.sin(30 * d);
      const expected = [sx * cy * cz - cx * sy * sz, cx * sy * cz + sx * cy * sz, cx * cy * sz + sx * sy * cz,
                        cx * cy * cz - sx * sy * sz];
      [x, y, z, w].forEach((v, i) => assert.ok(Math.abs(v - expected[i]) < 1e-5, `attitude ${[x, y, z, w]}`));
    } finally {
      await context.close();
    }
  });
});
