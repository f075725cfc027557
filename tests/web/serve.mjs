// Helpers the web tests share: the built files, the native binary, a static
// server on 127.0.0.1 for the page, the headless browser, and what the page
// tests do as a player would.
import assert from 'node:assert/strict';
import {spawn, spawnSync} from 'node:child_process';
import {existsSync} from 'node:fs';
import {createServer} from 'node:net';
import path from 'node:path';
import {fileURLToPath} from 'node:url';

export const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
export const webCli = path.join(root, 'build-web/gloamrest.js');
export const pageDir = path.join(root, 'build-web/page');
export const nativeCli = process.env.GLOAMREST_NATIVE ?? path.join(root, 'build/src/gloamrest');

// Runs a command line of `binary` (the native one, or the node one when it
// ends in .js) and gives its exit code, stdout and stderr.
export function run(binary, args, options = {}) {
  const [program, argv] = binary.endsWith('.js') ? [process.execPath, [binary, ...args]] : [binary, args];
  const r = spawnSync(program, argv, {encoding: 'utf8', timeout: 600000, ...options});
  if (r.error) throw r.error;
  return {code: r.status, stdout: r.stdout, stderr: r.stderr};
}

// As run, without blocking this process (for servers the test itself runs).
export function runAsync(binary, args) {
  const [program, argv] = binary.endsWith('.js') ? [process.execPath, [binary, ...args]] : [binary, args];
  return new Promise((resolve, reject) => {
    const child = spawn(program, argv, {stdio: ['ignore', 'pipe', 'pipe']});
    let stdout = '', stderr = '';
    child.stdout.setEncoding('utf8').on('data', (d) => { stdout += d; });
    child.stderr.setEncoding('utf8').on('data', (d) => { stderr += d; });
    child.on('error', reject);
    child.on('close', (code) => resolve({code, stdout, stderr}));
  });
}

export function freePort() {
  return new Promise((resolve, reject) => {
    const server = createServer();
    server.once('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const {port} = server.address();
      server.close(() => resolve(port));
    });
  });
}

// `python3 -m http.server` over build-web/page on 127.0.0.1, as scripts/web serves it.
export async function servePage() {
  const port = await freePort();
  const child = spawn('python3', ['-m', 'http.server', '--bind', '127.0.0.1', '--directory', pageDir, String(port)],
                      {stdio: 'ignore'});
  const address = `http://127.0.0.1:${port}/`;
  for (let i = 0; i < 100; ++i) {
    try {
      if ((await fetch(address, {method: 'HEAD'})).ok) return {address, stop: () => child.kill()};
    } catch {}
    await new Promise((r) => setTimeout(r, 100));
  }
  child.kill();
  throw new Error(`python3 -m http.server did not answer on ${address}`);
}

// The browser: CHROMIUM, else chromium on PATH; null with the reason when it cannot start.
export async function launchBrowser() {
  const {default: puppeteer} = await import('puppeteer-core');
  let executablePath = process.env.CHROMIUM;
  if (!executablePath) {
    for (const dir of (process.env.PATH ?? '').split(path.delimiter))
      for (const name of ['chromium', 'chromium-browser'])
        if (!executablePath && existsSync(path.join(dir, name))) executablePath = path.join(dir, name);
  }
  if (!executablePath) return {browser: null, why: 'no chromium on PATH (set CHROMIUM to its path)'};
  // --headless=new (puppeteer's headless: true); the sandbox cannot start as root, anyone else keeps it.
  const args = process.getuid && process.getuid() === 0 ? ['--no-sandbox'] : [];
  // Every name but the test's own server fails to resolve: no page test reaches out.
  args.push('--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE 127.0.0.1');
  // WebGL on the software renderer where there is no GPU (the page paints with WebGL).
  args.push('--enable-unsafe-swiftshader');
  try {
    return {browser: await puppeteer.launch({executablePath, headless: true, args})};
  } catch (error) {
    return {browser: null, why: `${executablePath} did not start: ${error.message.split('\n')[0]}`};
  }
}

// --- what the page tests do as a player would ------------------------------

// What the game says (the page's read-only hook).
export const state = (page) => page.evaluate(() => window.gloamrest.state());

// Waits `n` of the page's animation frames.
export const frames = (page, n) => page.evaluate((n) => new Promise((done) => {
  const next = () => (n-- > 0 ? requestAnimationFrame(next) : done());
  next();
}), n);

// A finger's tap on a widget's centre, where the frame draws it, as the touch screen sends it.
export async function tap(page, path) {
  const box = await page.evaluate((p) => window.gloamrest.widget(p), path);
  assert.ok(box && box.shown, `${path} is not on the screen: ${JSON.stringify(box)}`);
  await page.touchscreen.tap(box.x + box.width / 2, box.y + box.height / 2);
  await frames(page, 3);
}

// Swipes the first walking zombie sideways, the autoplayer's fling, until a
// kill is counted (at most 20 tries); asserts that one was.
export async function swipeUntilKill(page) {
  const width = await page.evaluate(() => document.getElementById('game').getBoundingClientRect().width);
  const reach = 140 * width / 1920;  // the autoplayer's fling, in page pixels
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
}
