// The command line built for node beside the native one: the same commands
// give the same bytes, and the secure store's records cross between them.
import assert from 'node:assert/strict';
import {createHash} from 'node:crypto';
import {copyFileSync, mkdtempSync, readFileSync, rmSync, writeFileSync} from 'node:fs';
import {tmpdir} from 'node:os';
import path from 'node:path';
import {after, describe, test} from 'node:test';

import {nativeCli, run, webCli} from './serve.mjs';

const scratch = mkdtempSync(path.join(tmpdir(), 'gloamrest-web-'));
after(() => rmSync(scratch, {recursive: true, force: true}));

describe('a match under node', () => {
  // The pinned matches (tests/app/PinnedMatchTest.cpp), and the README's command.
  const matches = [
    ['forest', 'classic', 7, 120], ['winter', 'bosses', 11, 120], ['sea', 'classic', 3, 120], ['forest', 'classic', 3, 60],
  ];
  for (const [level, mode, seed, seconds] of matches) {
    test(`${level} ${mode} seed ${seed} for ${seconds} s: the summary and the event log match the native ones`, () => {
      const outputs = [nativeCli, webCli].map((binary, i) => {
        const events = path.join(scratch, `events-${level}-${seed}-${i}.jsonl`);
        const r = run(binary, ['play', '--fresh', '--seconds', String(seconds), '--json', '--level', level, '--mode',
                               mode, '--seed', String(seed), '--events', events]);
        assert.equal(r.code, 0, `${binary}: ${r.stderr}`);
        return {summary: r.stdout, events: readFileSync(events, 'utf8')};
      });
      assert.ok(outputs[0].events.length > 0);
      assert.equal(outputs[1].summary, outputs[0].summary);
      assert.equal(outputs[1].events, outputs[0].events);
    });
  }
});

describe('a study under node', () => {
  // Node's build has no threads: one job (its default) runs the matches on the calling thread.
  test('a study gives the native tables and summary byte for byte, with --jobs 1 and by default', () => {
    const tables = ['.csv', '-lives.csv', '-minutes.csv'];
    const study = (binary, name, jobs) => {
      const base = path.join(scratch, `study-${name}`);
      const r = run(binary, ['--fresh', 'study', '--seeds', '1..4', '--seconds', '40', '--modes', 'classic,bosses',
                             '--json', '--csv', `${base}.csv`, '--lives-csv', `${base}-lives.csv`,
                             '--minutes-csv', `${base}-minutes.csv`, ...jobs]);
      assert.equal(r.code, 0, `${binary} study ${jobs.join(' ')}: ${r.stderr}`);
      return {summary: r.stdout, tables: tables.map((t) => readFileSync(`${base}${t}`, 'utf8'))};
    };
    const native = study(nativeCli, 'native', ['--jobs', '3']);
    assert.equal(JSON.parse(native.summary).matches, 8);
    for (const [name, jobs] of [['web-one', ['--jobs', '1']], ['web-default', []]]) {
      const web = study(webCli, name, jobs);
      assert.equal(web.summary, native.summary, name);
      for (const [i, t] of tables.entries()) assert.equal(web.tables[i], native.tables[i], `${name}: ${t}`);
    }
  });
});

describe('numbers as text', () => {
  // The browser build reads and writes floats through its own from_chars and to_chars.
  const floats = ['0.1', '1', '-0', '123456', '1e+20', '3.4028235e+38', '1e-45', '0.30000001', '16777216', '2.5e-07'];
  test('a float preference reads back and prints as the native build prints it', () => {
    for (const binary of [nativeCli, webCli]) {
      const profile = path.join(scratch, `floats-${path.basename(binary)}`);
      for (const [i, text] of floats.entries()) {
        const set = run(binary, ['prefs', 'set', `f${i}`, text, '--type', 'float', '--profile', profile]);
        assert.equal(set.code, 0, set.stderr);
      }
    }
    for (const i of floats.keys()) {
      const [native, web] = [nativeCli, webCli].map((binary) =>
        run(binary, ['prefs', 'get', `f${i}`, '--json', '--profile', path.join(scratch, `floats-${path.basename(binary)}`)]));
      assert.equal(web.stdout, native.stdout, `${floats[i]}`);
    }
  });
});

describe('the secure store\'s records', () => {
  const settings = path.join(scratch, 'keys.toml');
  writeFileSync(settings, '[secure_prefs]\nsalt = "pepper42"\nkey = "0123456789abcdef"\niv = "fedcba9876543210"\n');
  const nativeProfile = path.join(scratch, 'native-profile');
  const webProfile = path.join(scratch, 'web-profile');
  const prefs = (binary, profile, ...args) => {
    const r = run(binary, ['prefs', ...args, '--profile', profile, '--settings', settings]);
    assert.equal(r.code, 0, `${binary} prefs ${args.join(' ')}: ${r.stderr}`);
    return r.stdout.trim();
  };
  // The device id takes part in the hashed name, so both profiles share one.
  prefs(nativeCli, nativeProfile, 'list');
  prefs(webCli, webProfile, 'list');
  copyFileSync(path.join(nativeProfile, 'device-id'), path.join(webProfile, 'device-id'));
  const deviceId = readFileSync(path.join(nativeProfile, 'device-id'), 'utf8').trim();
  const hashedName = (key) => createHash('md5').update(key + 'pepper42' + deviceId, 'utf8').digest('hex');
  const values = [['nick', 'Zoë ✓'], ['horde', '🧟 ×3'], ['empty', ''], ['long', 'x'.repeat(61)]];

  test('a record the desktop wrote reads in the browser build, byte for byte the record it writes', () => {
    for (const [key, value] of values) {
      prefs(nativeCli, nativeProfile, 'set', key, value, '--secure');
      const record = prefs(nativeCli, nativeProfile, 'get', hashedName(key));
      assert.match(record, /^[A-Za-z0-9+/]+={0,2}$/);
      prefs(webCli, webProfile, 'set', hashedName(key), record, '--type', 'text');
      assert.equal(prefs(webCli, webProfile, 'get', key, '--secure'), value);
      prefs(webCli, webProfile, 'set', key, value, '--secure');
      assert.equal(prefs(webCli, webProfile, 'get', hashedName(key)), record);
    }
  });

  test('a record the browser build wrote reads on the desktop', () => {
    for (const [key, value] of values) {
      prefs(webCli, webProfile, 'set', key, value + '!', '--secure');
      const stored = JSON.parse(readFileSync(path.join(webProfile, 'prefs.json'), 'utf8')).entries;
      const record = stored.find(([name]) => name === hashedName(key))[2];
      prefs(nativeCli, nativeProfile, 'set', hashedName(key), record, '--type', 'text');
      assert.equal(prefs(nativeCli, nativeProfile, 'get', key, '--secure'), value + '!');
    }
  });
});

describe('bad input under node', () => {
  test('a damaged preference record is named with what to do, and left as it was', () => {
    const profile = path.join(scratch, 'damaged');
    run(webCli, ['prefs', 'list', '--profile', profile]);
    const file = path.join(profile, 'prefs.json');
    for (const text of ['{not json', '{"entries": 3}', '{"entries": [["a", "int", "x"]]}']) {
      writeFileSync(file, text);
      const r = run(webCli, ['shop', 'show', '--profile', profile]);
      assert.equal(r.code, 2, r.stderr);
      assert.match(r.stderr, new RegExp(`${file.replaceAll('/', '\\/')} is not a preference record .*remove it`));
      assert.equal(readFileSync(file, 'utf8'), text);
    }
  });

  test('a picture is refused before the match, with where to draw it', () => {
    const r = run(webCli, ['play', '--fresh', '--seconds', '1', '--timeline', path.join(scratch, 't.svg')]);
    assert.equal(r.code, 2);
    assert.match(r.stderr, /pictures .* are drawn by the native gloamrest/);
  });
});
