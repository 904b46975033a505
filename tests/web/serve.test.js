// tools/serve-web as a player's browser and a hostile client reach it: the page's files with
// their types, and a malformed request answered with 400 while it goes on serving.
'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const { spawn } = require('child_process');
const http = require('http');
const path = require('path');

const SERVE = path.join(__dirname, '..', '..', 'tools', 'serve-web');

function need(name) {
  const value = process.env[name];
  if (!value) throw new Error(`${name} is not set (run the browser tests with tools/test-web)`);
  return value;
}

// The server as the command line starts it; resolves with its address once it prints it.
function start() {
  const child = spawn(process.execPath, [SERVE, need('MORBANE_SITE'), '0'],
                      { stdio: ['ignore', 'pipe', 'inherit'] });
  return new Promise((resolve, reject) => {
    let out = '';
    child.stdout.on('data', (chunk) => {
      out += chunk;
      const line = out.match(/^(http:\/\/\S+)\n/);
      if (line) resolve({ child, url: new URL(line[1]) });
    });
    child.once('exit', (code) => reject(new Error(`tools/serve-web ended with ${code}: ${out}`)));
  });
}

// One GET of `target` exactly as written (no escaping by the client).
function get(url, target) {
  return new Promise((resolve, reject) => {
    const request = http.request({ host: url.hostname, port: url.port, path: target, method: 'GET' },
                                 (response) => {
      const chunks = [];
      response.on('data', (chunk) => chunks.push(chunk));
      response.on('end', () => resolve({ status: response.statusCode,
                                         type: response.headers['content-type'],
                                         body: Buffer.concat(chunks) }));
    });
    request.once('error', reject);
    request.end();
  });
}

test('tools/serve-web answers malformed requests with 400 and goes on serving', async (t) => {
  const { child, url } = await start();
  let exited = null;
  child.once('exit', (code, signal) => { exited = code ?? signal; });
  t.after(() => child.kill());

  for (const [target, status] of [
    ['/%E0%A4%A', 400],          // not well percent-encoded
    ['/%00', 400],               // a NUL in the file name
    ['/index.html%00.png', 400],
    ['/%C0%AE%C0%AE/', 400],     // an overlong encoding of ".."
    ['/..%2F..%2Fetc%2Fpasswd', 403],
    ['/no-such-file', 404],
  ]) {
    await t.test(target, async () => {
      const answer = await get(url, target);
      assert.equal(answer.status, status);
      // Still serving the page after it.
      const page = await get(url, '/');
      assert.equal(page.status, 200);
      assert.match(page.type, /^text\/html/);
      assert.match(page.body.toString(), /<canvas id="screen"/);
      assert.equal(exited, null, 'tools/serve-web has ended');
    });
  }

  await t.test('each file with its type', async () => {
    for (const [file, type] of [['index.html', /^text\/html/], ['page.js', /^text\/javascript/],
                                ['style.css', /^text\/css/], ['morbane.wasm', /^application\/wasm$/],
                                ['favicon.png', /^image\/png$/]]) {
      const answer = await get(url, `/${file}`);
      assert.equal(answer.status, 200, file);
      assert.match(answer.type, type, file);
    }
  });
});
