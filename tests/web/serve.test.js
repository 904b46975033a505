// tools/serve-web as a player's browser and a hostile client reach it: the page's files with
// their types, a malformed request answered with 400 while it goes on serving, nothing outside
// its folder served through a symbolic link, and a file that the browser holds confirmed with 304.
'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const { spawn } = require('child_process');
const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');

const SERVE = path.join(__dirname, '..', '..', 'tools', 'serve-web');

function need(name) {
  const value = process.env[name];
  if (!value) throw new Error(`${name} is not set (run the browser tests with tools/test-web)`);
  return value;
}

// The server as the command line starts it on folder `root`; resolves with its address once it
// prints it.
function start(root = need('MORBANE_SITE')) {
  const child = spawn(process.execPath, [SERVE, root, '0'],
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

// One GET of `target` exactly as written (no escaping by the client), with `headers`.
function get(url, target, headers = {}) {
  return new Promise((resolve, reject) => {
    const request = http.request({ host: url.hostname, port: url.port, path: target, method: 'GET',
                                   headers }, (response) => {
      const chunks = [];
      response.on('data', (chunk) => chunks.push(chunk));
      response.on('end', () => resolve({ status: response.statusCode,
                                         type: response.headers['content-type'],
                                         tag: response.headers.etag,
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

// A folder served through a link of its own, holding links that lead out of it (to a file, to a
// folder, up and out by a relative path, round in a loop, nowhere) and links that stay inside.
test('tools/serve-web serves nothing outside its folder through symbolic links', async (t) => {
  const top = fs.mkdtempSync(path.join(os.tmpdir(), 'morbane-serve-'));
  t.after(() => fs.rmSync(top, { recursive: true, force: true }));
  const outside = path.join(top, 'outside');
  fs.mkdirSync(outside);
  fs.writeFileSync(path.join(outside, 'secret.txt'), 'not to be served\n');
  fs.writeFileSync(path.join(outside, 'index.html'), 'not to be served\n');
  const site = path.join(top, 'site');
  fs.mkdirSync(path.join(site, 'sub'), { recursive: true });
  fs.writeFileSync(path.join(site, 'index.html'), '<canvas id="screen"></canvas>\n');
  fs.writeFileSync(path.join(site, 'sub', 'page.js'), '// inside\n');
  fs.symlinkSync(outside, path.join(site, 'outdir'));
  fs.symlinkSync(path.join(outside, 'secret.txt'), path.join(site, 'secret.txt'));
  fs.symlinkSync('../../outside/secret.txt', path.join(site, 'sub', 'up.txt'));
  fs.symlinkSync('/', path.join(site, 'rootdir'));
  fs.symlinkSync('loop', path.join(site, 'loop'));
  fs.symlinkSync('nowhere', path.join(site, 'dangling.js'));
  fs.symlinkSync('sub/page.js', path.join(site, 'same.js'));
  fs.symlinkSync('sub', path.join(site, 'subdir'));
  fs.symlinkSync(site, path.join(top, 'link-to-site'));

  const { child, url } = await start(path.join(top, 'link-to-site'));
  t.after(() => child.kill());
  for (const [target, status, body] of [
    ['/outdir/secret.txt', 403],
    ['/secret.txt', 403],
    ['/sub/up.txt', 403],
    ['/rootdir/etc/passwd', 403],
    ['/outdir/', 403],
    ['/loop', 404],
    ['/dangling.js', 404],
    ['/', 200, /<canvas id="screen"/],
    ['/same.js', 200, /inside/],
    ['/subdir/page.js', 200, /inside/],
  ]) {
    const answer = await get(url, target);
    assert.equal(answer.status, status, target);
    assert.doesNotMatch(answer.body.toString(), /not to be served|root:/, target);
    if (body) assert.match(answer.body.toString(), body, target);
  }
});

// A browser that holds a file asks on each use whether it has changed: the server sends it again
// only when it has.
test('tools/serve-web confirms a file that the browser holds with 304 until the file changes', async (t) => {
  const site = fs.mkdtempSync(path.join(os.tmpdir(), 'morbane-serve-'));
  t.after(() => fs.rmSync(site, { recursive: true, force: true }));
  fs.writeFileSync(path.join(site, 'index.html'), '<canvas id="screen"></canvas>\n');
  fs.writeFileSync(path.join(site, 'page.js'), '// the first\n');
  const { child, url } = await start(site);
  t.after(() => child.kill());

  const first = await get(url, '/page.js');
  assert.equal(first.status, 200);
  assert.match(first.tag, /^"[^"]+"$/);
  for (const held of [first.tag, `W/${first.tag}`, `"other", ${first.tag}`, '*']) {
    const again = await get(url, '/page.js', { 'If-None-Match': held });
    assert.equal(again.status, 304, held);
    assert.equal(again.body.length, 0, held);
  }
  assert.equal((await get(url, '/page.js', { 'If-None-Match': '"other"' })).status, 200);
  // Another file under the same tag is not taken for it.
  assert.equal((await get(url, '/', { 'If-None-Match': first.tag })).status, 200);

  fs.writeFileSync(path.join(site, 'page.js'), '// the second\n');
  const changed = await get(url, '/page.js', { 'If-None-Match': first.tag });
  assert.equal(changed.status, 200);
  assert.equal(changed.body.toString(), '// the second\n');
  assert.notEqual(changed.tag, first.tag);
});
