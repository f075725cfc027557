// The node build's network: real exchanges with time servers started here on
// 127.0.0.1, read the way the native build reads them.
import assert from 'node:assert/strict';
import {createSocket} from 'node:dgram';
import {createServer as createHttpServer} from 'node:http';
import {createServer as createTcpServer} from 'node:net';
import {after, before, describe, test} from 'node:test';

import {nativeCli, runAsync, webCli} from './serve.mjs';

const listening = (server, ...args) => new Promise((done) => server.listen(...args, () => done(server.address().port)));

describe('time sources under node', () => {
  const ports = {};
  const servers = [];
  before(async () => {
    // A time page: the instant in microseconds in a time="..." attribute.
    const page = createHttpServer((request, response) => {
      response.writeHead(200, {'Content-Type': 'text/html'});
      response.end('<html><body><p class="x" time="1798200000123000">now</p></body></html>');
    });
    ports.http = await listening(page, 0, '127.0.0.1');
    servers.push(page);
    // A daytime server as NIST's writes its line.
    const daytime = createTcpServer((socket) => socket.end('\n61398 26-12-25 14:05:09 00 0 0  50.0 UTC(NIST) * \n'));
    ports.daytime = await listening(daytime, 0, '127.0.0.1');
    servers.push(daytime);
    // An NTP server whose transmit time is 2026-12-25 14:05:09.5 UTC.
    const ntp = createSocket('udp4');
    ntp.on('message', (query, peer) => {
      const reply = Buffer.alloc(48);
      reply[0] = 0x24;
      reply[1] = 1;
      reply.writeUInt32BE(Math.floor(Date.UTC(2026, 11, 25, 14, 5, 9) / 1000) + 2208988800, 40);
      reply.writeUInt32BE(0x80000000, 44);
      ntp.send(reply, peer.port, peer.address);
    });
    ports.ntp = await new Promise((done) => ntp.bind(0, '127.0.0.1', () => done(ntp.address().port)));
    servers.push(ntp);
  });
  after(() => servers.forEach((s) => s.close()));

  for (const source of ['http', 'daytime', 'ntp']) {
    test(`${source}: the node build reads the same instant as the native one`, async () => {
      const args = ['time', source, '--host', '127.0.0.1', '--port', String(ports[source]), '--json'];
      // The servers answer in this process, so the commands must not block it.
      const [native, web] = await Promise.all([nativeCli, webCli].map((binary) => runAsync(binary, args)));
      assert.equal(web.code, 0, web.stderr + web.stdout);
      const answer = JSON.parse(web.stdout);
      assert.equal(answer.ok, true, web.stdout);
      assert.equal(web.stdout, native.stdout);
    });
  }

  test('a port with no server is a refusal that says what failed', async () => {
    const r = await runAsync(webCli, ['time', 'daytime', '--host', '127.0.0.1', '--port', '9', '--json']);
    assert.equal(r.code, 1);
    assert.equal(JSON.parse(r.stdout).ok, false);
    assert.match(JSON.parse(r.stdout).error, /127\.0\.0\.1:9 failed: connect ECONNREFUSED/);
  });
});
