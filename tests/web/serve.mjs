// Helpers the web tests share: the built files, the native binary, a static
// server on 127.0.0.1 for the page, and the headless browser.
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
