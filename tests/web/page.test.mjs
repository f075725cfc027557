// The page in headless Chromium, driven as a player drives it: touches on
// the canvas, the game's gyro button, a reload. What the game says is read through
// window.gloamrest.state(); what it looks like from screenshots, beside the
// window's own.
import assert from 'node:assert/strict';
import {existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, statSync, writeFileSync} from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {after, before, describe, test} from 'node:test';
import {gzipSync} from 'node:zlib';

import {launchBrowser, nativeCli, pageDir, root, run, runAsync, servePage, state, frames, tap, swipeUntilKill} from './serve.mjs';

const desktopBinary = process.env.GLOAMREST_DESKTOP ?? path.join(root, 'build/src/desktop/gloamrest-desktop');
const onPath = (name) => (process.env.PATH ?? '').split(path.delimiter).some((d) => existsSync(path.join(d, name)));
// Where the page's screenshots go (README's pictures are copies of these).
const shotsDir = process.env.GLOAMREST_PAGE_SHOTS ?? path.join(root, 'build-web/screenshots');

// Pixel statistics of PNG screenshots, decoded by the browser itself on a
// blank page: `measure(images, extra)` runs there, on {width, height, data}s.
async function pixels(browser, pngs, measure, extra = null) {
  const page = await browser.newPage();
  try {
    return await page.evaluate(async (urls, measureSource, extra) => {
      const images = await Promise.all(urls.map(async (url) => {
        const bitmap = await createImageBitmap(await (await fetch(url)).blob());
        const c = new OffscreenCanvas(bitmap.width, bitmap.height);
        const g = c.getContext('2d');
        g.drawImage(bitmap, 0, 0);
        return {width: bitmap.width, height: bitmap.height, data: g.getImageData(0, 0, bitmap.width, bitmap.height).data};
      }));
      return (0, eval)(`(${measureSource})`)(images, extra);
    }, pngs.map((b) => 'data:image/png;base64,' + Buffer.from(b).toString('base64')), measure.toString(), extra);
  } finally {
    await page.close();
  }
}

const {browser, why} = await launchBrowser();

describe('the page', {skip: browser ? false : `the browser cannot start: ${why}`}, () => {
  let server;
  before(async () => { server = await servePage(); });
  after(async () => {
    server?.stop();
    await browser?.close();
  });

  // A fresh profile (an incognito context), the page loaded and the game on its menu.
  async function openGame(context, viewport = {width: 960, height: 540, deviceScaleFactor: 1}) {
    const page = await context.newPage();
    const problems = [];
    page.on('pageerror', (e) => problems.push(e.message));
    await page.setViewport({...viewport, hasTouch: true, isMobile: true});
    await page.goto(server.address, {waitUntil: 'load'});
    await page.waitForFunction(() => window.gloamrest, {timeout: 30000});
    page.problems = problems;
    return page;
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
      await swipeUntilKill(page);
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

  test('the phone\'s orientation turns the view only after the game\'s gyro button', async () => {
    const context = await browser.createBrowserContext();
    try {
      const page = await openGame(context);
      const cdp = await page.createCDPSession();
      await tap(page, 'Canvas/Select/Classic');
      await tap(page, 'Canvas/Select/Forest');
      await page.waitForFunction(() => window.gloamrest.state().gyro.enabled, {timeout: 30000});
      await cdp.send('DeviceOrientation.setDeviceOrientationOverride', {alpha: 30, beta: 40, gamma: 10});
      await frames(page, 5);
      const before = await state(page);
      assert.deepEqual(before.gyro.attitude, [0, 0, 0, 1], 'the gyro fed the game before its button');
      await frames(page, 5);
      assert.deepEqual((await state(page)).view, before.view, 'the view turned before the gyro button');

      await tap(page, 'Canvas/GyroButton');
      await cdp.send('DeviceOrientation.setDeviceOrientationOverride', {alpha: 30, beta: 41, gamma: 10});
      await frames(page, 5);
      const after = await state(page);
      const [x, y, z, w] = after.gyro.attitude;
      // z-x'-y'' turns of 30, 41 and 10 degrees.
      const d = Math.PI / 360, cx = Math.cos(41 * d), sx = Math.sin(41 * d), cy = Math.cos(10 * d),
            sy = Math.sin(10 * d), cz = Math.cos(30 * d), sz = Math.sin(30 * d);
      const expected = [sx * cy * cz - cx * sy * sz, cx * sy * cz + sx * cy * sz, cx * cy * sz + sx * sy * cz,
                        cx * cy * cz - sx * sy * sz];
      [x, y, z, w].forEach((v, i) => assert.ok(Math.abs(v - expected[i]) < 1e-5, `attitude ${[x, y, z, w]}`));
      const turned = after.view.some((v, i) => Math.abs(v - before.view[i]) > 1e-3);
      assert.ok(turned, `the view did not turn with the phone: ${before.view} then ${after.view}`);
    } finally {
      await context.close();
    }
  });

  // Into a forest match from the menu, as a player taps in, until a zombie walks on screen.
  async function startMatch(page) {
    await tap(page, 'Canvas/Select/Classic');
    await tap(page, 'Canvas/Select/Forest');
    await page.waitForFunction(() => window.gloamrest.walkers().length > 0, {timeout: 30000});
  }

  test('the menu draws as the window draws it at the same size', async (t) => {
    if (!existsSync(desktopBinary)) return t.skip(`no window build at ${desktopBinary} (build it with scripts/setup)`);
    if (!onPath('xvfb-run')) return t.skip('no xvfb-run to run the window under (install xvfb)');
    const work = mkdtempSync(path.join(os.tmpdir(), 'gloamrest-menu-'));
    const context = await browser.createBrowserContext();
    try {
      const windowShot = path.join(work, 'window.png');
      const windowLayout = path.join(work, 'window.json');
      const shown = await runAsync('xvfb-run', ['-a', '-s', '-screen 0 1280x720x24', desktopBinary, '--profile',
                                                path.join(work, 'profile'), '--size', '1280x720', '--frames', '60',
                                                '--screenshot', windowShot, '--layout', windowLayout]);
      assert.equal(shown.code, 0, shown.stderr);

      const page = await openGame(context, {width: 1280, height: 720, deviceScaleFactor: 1});
      await frames(page, 60);
      const pageLayout = await page.evaluate(() => window.gloamrest.layout());
      const pageShot = await page.screenshot();
      mkdirSync(shotsDir, {recursive: true});
      writeFileSync(path.join(shotsDir, 'page-menu-1280x720.png'), pageShot);

      // The same widgets at the same places with the same texts (the frame-rate readouts aside).
      const windowReport = JSON.parse(readFileSync(windowLayout, 'utf8'));
      assert.deepEqual(pageLayout.size, windowReport.size);
      const measured = (w) => !/^Canvas\/Fps/.test(w.path);
      const byPath = new Map(pageLayout.widgets.map((w) => [w.path, w]));
      assert.deepEqual(pageLayout.widgets.filter(measured).map((w) => w.path),
                       windowReport.widgets.filter(measured).map((w) => w.path));
      for (const w of windowReport.widgets.filter(measured)) {
        const p = byPath.get(w.path);
        for (const k of ['x', 'y', 'w', 'h'])
          assert.ok(Math.abs(p.rect[k] - w.rect[k]) <= 1, `${w.path} ${k}: page ${p.rect[k]}, window ${w.rect[k]}`);
        assert.equal(p.text, w.text, w.path);
        assert.equal(p.visible, w.visible, w.path);
      }

      // Close by pixels: fonts rasterise a little differently (SDL_ttf's hinting, the browser's own).
      const stats = await pixels(browser, [readFileSync(windowShot), pageShot], ([a, b]) => {
        if (a.width !== b.width || a.height !== b.height) return {size: [a.width, a.height, b.width, b.height]};
        let sum = 0, close = 0;
        const n = a.width * a.height;
        for (let i = 0; i < a.data.length; i += 4) {
          let most = 0;
          for (let c = 0; c < 3; ++c) {
            const d = Math.abs(a.data[i + c] - b.data[i + c]);
            sum += d;
            most = Math.max(most, d);
          }
          if (most <= 24) ++close;
        }
        return {meanDiff: sum / (3 * n), closeShare: close / n};
      });
      t.diagnostic(`window vs page at 1280x720: mean |difference| ${stats.meanDiff?.toFixed(2)} per channel, ` +
                   `${(100 * stats.closeShare).toFixed(1)}% of pixels within 24 on every channel`);
      assert.equal(stats.size, undefined, `screenshot sizes differ: ${stats.size}`);
      assert.ok(stats.meanDiff < 4, `mean difference ${stats.meanDiff}`);
      assert.ok(stats.closeShare > 0.95, `only ${stats.closeShare} of the pixels are close`);
      assert.deepEqual(page.problems, []);
    } finally {
      await context.close();
      rmSync(work, {recursive: true, force: true});
    }
  });

  test('a match frame paints its zombies and its buttons', async () => {
    const context = await browser.createBrowserContext();
    try {
      const page = await openGame(context, {width: 960, height: 540, deviceScaleFactor: 1});
      await startMatch(page);
      await frames(page, 30);
      const walkers = await page.evaluate(() => window.gloamrest.walkers());
      const pause = await page.evaluate(() => window.gloamrest.widget('Canvas/PauseButton'));
      assert.ok(pause && pause.shown, JSON.stringify(pause));
      const shot = await page.screenshot();
      // Where a zombie stands the picture changes within a few pixels (a body
      // against the ground); the world is painted over the whole screen.
      const measured = await pixels(browser, [shot], ([a], {walkers, pause}) => {
        const at = (x, y) => (y * a.width + x) * 4;
        // The widest range of a channel over a square of radius r around (cx, cy).
        const spread = (cx, cy, r) => {
          const lo = [255, 255, 255], hi = [0, 0, 0];
          for (let y = Math.max(0, Math.round(cy - r)); y <= Math.min(a.height - 1, Math.round(cy + r)); ++y)
            for (let x = Math.max(0, Math.round(cx - r)); x <= Math.min(a.width - 1, Math.round(cx + r)); ++x)
              for (let c = 0; c < 3; ++c) {
                lo[c] = Math.min(lo[c], a.data[at(x, y) + c]);
                hi[c] = Math.max(hi[c], a.data[at(x, y) + c]);
              }
          return Math.max(hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2]);
        };
        let black = 0;
        for (let i = 0; i < a.data.length; i += 4) if (a.data[i] + a.data[i + 1] + a.data[i + 2] === 0) ++black;
        return {blackShare: black / (a.width * a.height), zombies: walkers.map((w) => spread(w.x, w.y, 6)),
                pause: spread(pause.x + pause.width / 2, pause.y + pause.height / 2, pause.height / 2)};
      }, {walkers, pause});
      assert.ok(measured.blackShare < 0.05, `${measured.blackShare} of the screen is left black`);
      assert.ok(walkers.length > 0);
      for (const s of measured.zombies) assert.ok(s > 30, `a zombie's spot is flat: ${JSON.stringify(measured)}`);
      assert.ok(measured.pause > 30, `the pause button is not drawn: ${JSON.stringify(measured)}`);
      assert.deepEqual(page.problems, []);
    } finally {
      await context.close();
    }
  });

  // Portrait and landscape phones and a laptop's window: the menu and a match
  // on each, written to shotsDir for a person to look at. Every widget drawn
  // stays on the screen, and a tap lands on the widget where it is drawn.
  for (const [name, viewport] of [['portrait', {width: 390, height: 844, deviceScaleFactor: 3}],
                                  ['landscape', {width: 844, height: 390, deviceScaleFactor: 3}],
                                  ['1280x720', {width: 1280, height: 720, deviceScaleFactor: 1}]]) {
    test(`the menu and a match fit a ${name} screen (${viewport.width}x${viewport.height} at ${viewport.deviceScaleFactor}x)`, async () => {
      const context = await browser.createBrowserContext();
      try {
        const page = await openGame(context, viewport);
        await frames(page, 30);
        const size = await page.evaluate(() => [document.getElementById('game').width, document.getElementById('game').height]);
        // The backing store is the CSS size times the pixel ratio, and that is the engine's screen.
        assert.deepEqual(size, [viewport.width * viewport.deviceScaleFactor, viewport.height * viewport.deviceScaleFactor]);
        const layout = await page.evaluate(() => window.gloamrest.layout());
        assert.deepEqual(layout.size, size);
        for (const w of layout.widgets.filter((w) => w.visible && w.rect.w > 0)) {
          const {x, y, w: width, h} = w.rect;
          assert.ok(x >= -1 && y >= -1 && x + width <= size[0] + 1 && y + h <= size[1] + 1,
                    `${w.path} is cut off: ${JSON.stringify(w.rect)} on ${size}`);
        }
        mkdirSync(shotsDir, {recursive: true});
        await page.screenshot({path: path.join(shotsDir, `page-${name}-menu.png`)});
        await startMatch(page);  // through taps on the drawn buttons
        await frames(page, 60);
        assert.notEqual((await state(page)).scene, 'menu');
        await page.screenshot({path: path.join(shotsDir, `page-${name}-match.png`)});
        assert.deepEqual(page.problems, []);
      } finally {
        await context.close();
      }
    });
  }

  test('turning the phone re-reports the screen, and taps follow the new layout', async () => {
    const context = await browser.createBrowserContext();
    try {
      const page = await openGame(context, {width: 844, height: 390, deviceScaleFactor: 2});
      await frames(page, 5);
      assert.deepEqual((await page.evaluate(() => window.gloamrest.layout())).size, [1688, 780]);
      const before = await page.evaluate(() => window.gloamrest.widget('Canvas/SocialButton'));
      await page.setViewport({width: 390, height: 844, deviceScaleFactor: 2, hasTouch: true, isMobile: true});
      await frames(page, 5);
      assert.deepEqual((await page.evaluate(() => window.gloamrest.layout())).size, [780, 1688]);
      const after = await page.evaluate(() => window.gloamrest.widget('Canvas/SocialButton'));
      assert.notDeepEqual(after, before);
      await tap(page, 'Canvas/SocialButton');
      const site = await page.evaluate(() => window.gloamrest.widget('Canvas/Social/Site'));
      assert.ok(site && site.shown, 'the tap on the share button where it is drawn now did not open its panel');
      assert.deepEqual(page.problems, []);
    } finally {
      await context.close();
    }
  });

  // Figures for the README: the download, the first menu frame, the cost of a frame.
  test('what the page costs: download, first frame, frame time', async (t) => {
    const files = ['index.html', 'page.js', 'audio.js', 'gloamrest-page.js', 'gloamrest-page.wasm', 'crypto-js.js', 'DejaVuSans-Bold.woff2'];
    let raw = 0, gzipped = 0;
    const parts = files.map((f) => {
      const bytes = readFileSync(path.join(pageDir, f));
      const z = gzipSync(bytes, {level: 9}).length;
      raw += bytes.length;
      gzipped += z;
      return `${f} ${(z / 1024).toFixed(0)}`;
    });
    t.diagnostic(`download: ${(gzipped / 1024).toFixed(0)} KiB gzipped (${parts.join(', ')}), ${(raw / 1e6).toFixed(2)} MB raw`);
    const context = await browser.createBrowserContext();
    try {
      const page = await openGame(context, {width: 1280, height: 720, deviceScaleFactor: 1});
      const first = await page.evaluate(() => performance.getEntriesByName('gloamrest-first-frame')[0]?.startTime);
      assert.ok(first > 0, 'no first-frame mark');
      t.diagnostic(`first menu frame ${first.toFixed(0)} ms after navigation`);
      await startMatch(page);
      await frames(page, 240);
      // The host's step (engine, frame description, hand-off) and page.js's painting, timed over 120 frames.
      const cost = await page.evaluate(() => new Promise((done) => {
        const paint = Module.gloamrestPaint;
        let painting = 0, triangles = 0, n = 0;
        Module.gloamrestPaint = function (heap, v, vertexCount) {
          const t0 = performance.now();
          paint.apply(this, arguments);
          painting += performance.now() - t0;
          triangles += vertexCount / 3;
          ++n;
        };
        let frameStart = performance.now();
        const next = () => {
          if (n < 120) return requestAnimationFrame(next);
          Module.gloamrestPaint = paint;
          done({painting: painting / n, triangles: triangles / n, frame: (performance.now() - frameStart) / n});
        };
        requestAnimationFrame(next);
      }));
      t.diagnostic(`match frames: ${cost.triangles.toFixed(0)} triangles, painting ${cost.painting.toFixed(2)} ms a frame ` +
                   `(page.js's WebGL calls), ${cost.frame.toFixed(1)} ms between frames`);
      assert.ok(cost.triangles > 0);

      // A frame the size of the benchmark's 100-zombie forest frame (27k
      // small triangles, here in 100 batches), painted straight from wasm memory
      // as the host hands it over; the GPU's work is waited for (readPixels).
      const heavy = await page.evaluate(() => {
        const triangles = 27000, batches = 100, vertices = triangles * 3;
        const v = Module._malloc(vertices * 12), b = Module._malloc(batches * 12);
        const f32 = new Float32Array(Module.HEAPU8.buffer), i32 = new Int32Array(Module.HEAPU8.buffer);
        const u8 = Module.HEAPU8;
        const canvas = document.getElementById('game');
        // Small triangles, as a body's faces are, scattered over the screen.
        let cx = 0, cy = 0;
        for (let i = 0; i < vertices; ++i) {
          if (i % 3 === 0) [cx, cy] = [Math.random() * canvas.width, Math.random() * canvas.height];
          f32[(v >> 2) + i * 3] = cx + (Math.random() - 0.5) * 16;
          f32[(v >> 2) + i * 3 + 1] = cy + (Math.random() - 0.5) * 16;
          u8.set([i % 255, 128, 200 - (i % 200), 255], v + i * 12 + 8);
        }
        for (let i = 0; i < batches; ++i) i32.set([0, i * vertices / batches, vertices / batches], (b >> 2) + i * 3);
        const gl = canvas.getContext('webgl2') || canvas.getContext('webgl');
        const pixel = new Uint8Array(4);
        const calls = [], whole = [];
        for (let n = 0; n < 40; ++n) {
          const t0 = performance.now();
          Module.gloamrestPaint(Module.HEAPU8, v, vertices, b, batches, 0, canvas.width, canvas.height);
          const t1 = performance.now();
          gl.readPixels(0, 0, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, pixel);
          calls.push(t1 - t0);
          whole.push(performance.now() - t0);
        }
        Module._free(v);
        Module._free(b);
        const median = (xs) => xs.sort((x, y) => x - y)[xs.length >> 1];
        return {calls: median(calls), whole: median(whole)};
      });
      t.diagnostic(`a frame of 27k small triangles at 1280x720: page.js's calls ${heavy.calls.toFixed(2)} ms, ` +
                   `${heavy.whole.toFixed(2)} ms with the rasterising waited for (medians of 40)`);
      assert.ok(heavy.whole > 0);
    } finally {
      await context.close();
    }
  });
});
