// The page as an app: its manifest and icons, the service worker that keeps its files, the
// browser's own verdict that it can be installed, the first visit downloading each file once, a
// run with the network cut, and a new build that replaces the kept files.
'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const crypto = require('crypto');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { chromium } = require('playwright-core');
const h = require('./harness');
const { serve } = require('../../tools/serve-web');

const FILES = ['', 'index.html', 'page.js', 'style.css', 'morbane.js', 'morbane.wasm', 'favicon.png',
               'icon-192.png', 'icon-512.png', 'manifest.webmanifest'];
const ARGS = ['--headless', '--disable-gpu', '--no-first-run', '--disable-background-networking',
              '--disable-component-update', '--disable-sync'];

// The file of the page that an address names: index.html for the page's own address, whatever
// its query.
function fileOf(address) {
  return new URL(address).pathname.slice(1) || 'index.html';
}

// Adds one to the count of `file` in `counts`.
function count(counts, file) {
  counts.set(file, (counts.get(file) || 0) + 1);
}

// A folder served on this machine, with a way to cut the server off for good, and how many times
// it has sent each file whole (status 200).
async function serveFolder(folder) {
  const server = await serve(folder, 0);
  const sent = new Map();
  server.on('request', (request, response) => response.once('finish', () => {
    if (response.statusCode === 200) count(sent, fileOf(new URL(request.url, 'http://localhost')));
  }));
  return {
    url: `http://127.0.0.1:${server.address().port}/`,
    sent,
    async close() {
      server.closeAllConnections();
      await new Promise((resolve) => server.close(resolve));
    },
  };
}

// The browser with a profile of its own on disk, as a player's is (an incognito profile can
// install nothing).
async function persistentBrowser(t, viewport = { width: 1280, height: 900 }) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'morbane-profile-'));
  const context = await chromium.launchPersistentContext(profile, {
    // A Japanese browser, as the harness's: the first visit follows the browser's language.
    executablePath: process.env.MORBANE_CHROMIUM, args: ARGS, viewport, locale: 'ja-JP',
  });
  t.after(async () => {
    await context.close();
    fs.rmSync(profile, { recursive: true, force: true });
  });
  return context;
}

// Waits until the service worker controls the page and has kept every file; returns the names of
// the caches and the addresses kept in them.
async function kept(page) {
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null, null,
                             { timeout: 20000 });
  return page.evaluate(async () => {
    const names = await caches.keys();
    const files = {};
    for (const name of names) {
      files[name] = (await (await caches.open(name)).keys()).map((r) => r.url).sort();
    }
    return { names, files };
  });
}

// Counts by CDP, for each file, the times that the page and its service worker got it whole from
// the server: the server's own status 200, which neither a copy from the browser's HTTP cache or
// from the worker has, nor a copy that the server confirmed unchanged (304, which CDP reports as
// 200). The worker is caught as it starts, before it fetches anything, and reached through the
// page's session; `workers` are the kinds of the targets caught so, `faults` what went wrong in
// reaching them.
async function networkDownloads(context, page) {
  const session = await context.newCDPSession(page);
  const downloads = new Map();
  const workers = [];
  const faults = [];
  // A request's address and its raw status come in two events, in either order.
  const requests = new Map();
  const heard = (target, method, params) => {
    if (method !== 'Network.requestWillBeSent' && method !== 'Network.responseReceivedExtraInfo') return;
    const key = `${target} ${params.requestId}`;
    const request = requests.get(key) || {};
    if (method === 'Network.requestWillBeSent') request.address = params.request.url;
    else request.status = params.statusCode;
    requests.set(key, request);
    if (request.address?.startsWith('http') && request.status === 200 && !request.counted) {
      request.counted = true;
      count(downloads, fileOf(request.address));
    }
  };
  let id = 0;
  const tell = (sessionId, method) => session.send('Target.sendMessageToTarget',
                                                   { sessionId, message: JSON.stringify({ id: ++id, method }) });
  session.on('Target.attachedToTarget', async ({ sessionId, targetInfo }) => {
    workers.push(targetInfo.type);
    try {
      await tell(sessionId, 'Network.enable');
      await tell(sessionId, 'Runtime.runIfWaitingForDebugger');
    } catch (error) {
      faults.push(`${targetInfo.url}: ${error.message}`);
    }
  });
  session.on('Target.receivedMessageFromTarget', ({ sessionId, message }) => {
    const { method, params } = JSON.parse(message);
    heard(sessionId, method, params);
  });
  for (const method of ['Network.requestWillBeSent', 'Network.responseReceivedExtraInfo']) {
    session.on(method, (params) => heard('page', method, params));
  }
  await session.send('Network.enable');
  await session.send('Target.setAutoAttach', { autoAttach: true, waitForDebuggerOnStart: true,
                                                flatten: false });
  return { downloads, workers, faults };
}

const sorted = (counts) => Object.fromEntries([...counts].sort());

// The counts of the page's files but the worker's script, which CDP sees only at times.
function pageFiles(counts) {
  const files = sorted(counts);
  delete files['sw.js'];
  return files;
}

// Waits until CDP has heard of every file that the server has sent whole (its events may come
// after the page has what it wanted), for 10 s at most.
async function heardAll(downloads, sent) {
  for (const until = Date.now() + 10000; Date.now() < until;) {
    if (JSON.stringify(pageFiles(downloads)) === JSON.stringify(pageFiles(sent))) return;
    await new Promise((resolve) => setTimeout(resolve, 20));
  }
}

test('the page links a manifest of an installable app, with the stone as its icons', async (t) => {
  const site = await serveFolder(h.need('MORBANE_SITE'));
  t.after(() => site.close());
  const context = await persistentBrowser(t);
  const page = await context.newPage();
  await page.goto(site.url);
  await h.settle(page, 0);

  await t.test('the manifest', async () => {
    const manifest = await page.evaluate(async () => {
      const link = document.querySelector('link[rel="manifest"]');
      const response = await fetch(link.href);
      const json = await response.json();
      const icons = [];
      for (const icon of json.icons) {
        const bitmap = await createImageBitmap(await (await fetch(new URL(icon.src, link.href))).blob());
        const canvas = document.createElement('canvas');
        canvas.width = bitmap.width;
        canvas.height = bitmap.height;
        const context = canvas.getContext('2d');
        context.drawImage(bitmap, 0, 0);
        const data = context.getImageData(0, 0, bitmap.width, bitmap.height).data;
        const middle = 4 * (bitmap.width * (bitmap.height >> 1) + (bitmap.width >> 1));
        // Measured as the accessibility guidelines measure contrast: the least of the pixels that
        // meet the transparent ground (also at a corner) against white and against black; for a
        // maskable icon, how far from the centre the farthest corner of a pixel off its ground is.
        const size = bitmap.width;
        const at = (x, y) => 4 * (y * size + x);
        const linear = (v) => (v / 255 <= 0.04045 ? v / 255 / 12.92 : ((v / 255 + 0.055) / 1.055) ** 2.4);
        const luminance = (i) => 0.2126 * linear(data[i]) + 0.7152 * linear(data[i + 1]) +
                                 0.0722 * linear(data[i + 2]);
        const ground = (x, y) => x < 0 || y < 0 || x >= size || y >= size || data[at(x, y) + 3] === 0;
        const near = [-1, 0, 1];
        let onWhite = 21, onBlack = 21, partial = 0, farthest = 0;
        for (let y = 0; y < size; y++) {
          for (let x = 0; x < size; x++) {
            const i = at(x, y);
            if (data[i + 3] !== 0 && data[i + 3] !== 255) partial++;
            if (icon.purpose === 'maskable') {
              if ([0, 1, 2, 3].some((c) => data[i + c] !== data[c])) {
                const far = (v) => Math.max(Math.abs(v - size / 2), Math.abs(v + 1 - size / 2));
                farthest = Math.max(farthest, Math.hypot(far(x), far(y)));
              }
            } else if (!ground(x, y) && near.some((dy) => near.some((dx) => ground(x + dx, y + dy)))) {
              onWhite = Math.min(onWhite, 1.05 / (luminance(i) + 0.05));
              onBlack = Math.min(onBlack, (luminance(i) + 0.05) / 0.05);
            }
          }
        }
        icons.push({ src: icon.src, sizes: icon.sizes, type: icon.type, purpose: icon.purpose,
                     width: bitmap.width, height: bitmap.height, corner: [...data.subarray(0, 4)],
                     middle: [...data.subarray(middle, middle + 4)], onWhite, onBlack, partial, farthest });
      }
      const screenshots = [];
      for (const shot of json.screenshots) {
        const answer = await fetch(new URL(shot.src, link.href));
        const bitmap = await createImageBitmap(await answer.blob());
        screenshots.push({ sizes: shot.sizes, type: shot.type, served: answer.headers.get('content-type'),
                           size: `${bitmap.width}x${bitmap.height}`, label: shot.label });
      }
      return { type: response.headers.get('content-type'), json, icons, screenshots,
               start: new URL(json.start_url, link.href).href,
               theme: document.querySelector('meta[name="theme-color"]').content,
               description: document.querySelector('meta[name="description"]')?.content };
    });
    assert.match(manifest.type, /^application\/manifest\+json/);
    assert.equal(manifest.json.name, 'MORBANE');
    assert.equal(manifest.start, site.url);
    assert.equal(manifest.json.display, 'standalone');
    assert.equal(manifest.json.theme_color, manifest.theme);
    assert.deepEqual(manifest.icons.map((i) => [i.sizes, i.type, i.purpose, i.width, i.height]),
                     [['192x192', 'image/png', 'any', 192, 192], ['512x512', 'image/png', 'any', 512, 512],
                      ['192x192', 'image/png', 'maskable', 192, 192],
                      ['512x512', 'image/png', 'maskable', 512, 512]]);
    for (const icon of manifest.icons) {
      assert.equal(icon.partial, 0, `${icon.src}: pixels neither transparent nor opaque`);
      if (icon.purpose === 'maskable') {
        // The board square's face to every edge, and the stone inside the circle of 40 % of the
        // size around the centre, which every mask keeps.
        assert.deepEqual(icon.corner, [0xcc, 0xee, 0xdd, 255], icon.src);
        assert.ok(icon.farthest > 0.3 * icon.width && icon.farthest <= 0.4 * icon.width,
                  `${icon.src}: the stone reaches ${icon.farthest} pixels from the centre`);
      } else {
        // The stone on a transparent ground, as in the favicon, outlined so that it shows on a
        // light and on a dark ground alike.
        assert.equal(icon.corner[3], 0, icon.src);
        assert.equal(icon.middle[3], 255, icon.src);
        assert.ok(icon.onWhite >= 3 && icon.onBlack >= 3,
                  `${icon.src}: ${icon.onWhite.toFixed(2)}:1 on white, ${icon.onBlack.toFixed(2)}:1 on black`);
      }
    }
    // What a store or an install dialog shows: the game's picture at the size the manifest gives,
    // its kind of app, what it is, in the manifest's language, and the page's own description.
    assert.deepEqual(manifest.screenshots.map((s) => [s.sizes, s.type, s.served, s.size]),
                     [['640x400', 'image/png', 'image/png', '640x400']]);
    assert.ok(manifest.screenshots.every((s) => s.label), 'a screenshot has no label');
    assert.ok(manifest.json.categories.includes('games'), manifest.json.categories);
    assert.equal(manifest.json.lang, 'ja');
    assert.match(manifest.json.description, /[\u3040-\u30ff]/, 'the description is not Japanese');
    assert.match(manifest.description || '', /MORBANE/);
    // The browser reads the manifest without a complaint.
    const session = await context.newCDPSession(page);
    const { errors } = await session.send('Page.getAppManifest');
    await session.detach();
    assert.deepEqual(errors, []);
  });

  await t.test('the app starts in the manifest\'s language, and each shortcut in its own', async () => {
    const manifest = await page.evaluate(async () =>
      (await fetch(document.querySelector('link[rel="manifest"]').href)).json());
    const starts = [[manifest.start_url, manifest.lang],
                    ...manifest.shortcuts.map((s) => [s.url, new URL(s.url, site.url).searchParams.get('lang')])];
    assert.deepEqual(starts.slice(1).map(([, language]) => language).sort(), ['en', 'ja']);
    const title = { en: /How to play MORBANE/, ja: /「MORBANE」の遊び方/ };
    for (const [address, language] of starts) {
      const url = new URL(address, site.url).href;
      assert.ok(url.startsWith(site.url), `${url} is outside the app`);
      const run = await context.newPage();
      await run.goto(url);
      await h.settle(run, 0);
      await run.keyboard.press('Space');
      await h.settle(run, 1);
      assert.match(await run.evaluate(() => window.morbaneText()), title[language], url);
      await run.close();
    }
  });

  await t.test('a service worker keeps every file of the page', async () => {
    const { names, files } = await kept(page);
    assert.equal(names.length, 1, `caches: ${names}`);
    assert.match(names[0], /^morbane-[0-9a-f]{16}$/);
    assert.deepEqual(files[names[0]], FILES.map((file) => site.url + file).sort());
  });

  await t.test('the browser finds nothing that keeps it from being installed', async () => {
    const session = await context.newCDPSession(page);
    const { installabilityErrors } = await session.send('Page.getInstallabilityErrors');
    assert.deepEqual(installabilityErrors, []);
    await session.detach();
  });
});

test('without JavaScript the page says that the game needs it, in place of its note', async (t) => {
  const site = await h.openSite();
  t.after(() => site.close());
  const context = await site.browser.newContext({ javaScriptEnabled: false });
  const page = await context.newPage();
  await page.goto(site.url);
  assert.match(await page.locator('#noscript').innerText(), /JavaScript/);
  assert.equal(await page.locator('#noscript').isVisible(), true);
  assert.equal(await page.locator('#note').isVisible(), false);
  // With JavaScript, the line is not there and the note is.
  const scripted = await site.browser.newPage();
  await scripted.goto(site.url);
  await h.settle(scripted, 0);
  assert.equal(await scripted.locator('#noscript').count(), 0);
  assert.equal(await scripted.locator('#note').isVisible(), true);
});

test('the first visit downloads each file of the page once, and the next visit none', async (t) => {
  const site = await serveFolder(h.need('MORBANE_SITE'));
  t.after(() => site.close());
  const context = await persistentBrowser(t);
  const page = await context.newPage();
  const { downloads, workers, faults } = await networkDownloads(context, page);
  await page.goto(`${site.url}?lang=en`);
  await h.settle(page, 0);
  await kept(page);

  // Every file that the worker keeps (the page's own address and index.html are one file) downloaded
  // once, by the page or by the worker, and the server sent what CDP counts. The worker's own
  // script, which the browser fetches for the page (in CDP's sight only at times), was sent once.
  await heardAll(downloads, site.sent);
  assert.deepEqual(workers, ['service_worker']);
  assert.deepEqual(faults, []);
  const page1 = pageFiles(downloads);
  for (const file of FILES.map((name) => name || 'index.html')) {
    assert.ok(page1[file] >= 1, `${file} was never downloaded: ${JSON.stringify(page1)}`);
  }
  for (const [file, times] of Object.entries(page1)) {
    assert.equal(times, 1, `${file} was downloaded ${times} times`);
  }
  assert.equal(site.sent.get('sw.js'), 1, 'the worker\'s script was not sent once');
  assert.deepEqual(pageFiles(site.sent), page1);

  // The next visit takes the page's files from the worker: at most the worker's script is sent
  // again, should the browser look for a new build.
  await page.reload();
  await h.settle(page, 0);
  await kept(page);
  await heardAll(downloads, site.sent);
  assert.deepEqual(pageFiles(downloads), page1);
  assert.deepEqual(pageFiles(site.sent), page1);
  assert.deepEqual(faults, []);
});

test('with the network cut the page starts again and the game plays', async (t) => {
  const site = await serveFolder(h.need('MORBANE_SITE'));
  const context = await persistentBrowser(t);
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  await page.goto(`${site.url}?lang=en`);
  await h.settle(page, 0);
  await kept(page);

  // No network, and no server either.
  await context.setOffline(true);
  await site.close();
  await page.reload();
  await h.settle(page, 0);
  assert.match(await page.evaluate(() => window.morbaneText()), /V e l d m a r k/);
  // The title, the dialog, and the stage's start position.
  await page.keyboard.press('Space');
  await h.settle(page, 1);
  assert.match(await page.evaluate(() => window.morbaneText()), /How to play MORBANE/);
  const keys = ['Space', 'Digit4', 'Enter', 'Shift+KeyY', 'Digit1', 'Enter', 'Shift+KeyY', 'Digit2',
                'Enter', 'Digit1', 'Enter', 'Shift+KeyY'];
  for (const key of keys) await page.keyboard.press(key);
  await h.settle(page, 1 + keys.length);
  assert.match(await page.evaluate(() => window.morbaneText()), /Stage S D\n +1-4-1/);
  // A new run, also offline.
  await Promise.all([page.waitForEvent('load'), page.click('#again')]);
  await h.settle(page, 0);
  assert.match(await page.evaluate(() => window.morbaneText()), /V e l d m a r k/);
  assert.deepEqual(errors, []);
});

test('a new build replaces the kept files on the next visit, and nothing else is kept', async (t) => {
  // A copy of the page that becomes a new build: another page.js, and the worker's cache named
  // after it, as tools/build-web names it.
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'morbane-site-'));
  t.after(() => fs.rmSync(folder, { recursive: true, force: true }));
  fs.cpSync(h.need('MORBANE_SITE'), folder, { recursive: true });
  const site = await serveFolder(folder);
  t.after(() => site.close());
  const context = await persistentBrowser(t);
  const page = await context.newPage();
  await page.goto(site.url);
  await h.settle(page, 0);
  const first = await kept(page);
  assert.equal(first.names.length, 1);

  // The new page.js, and the worker that knows its digest, while the browser's HTTP cache still
  // holds the old one.
  const script = path.join(folder, 'page.js');
  fs.appendFileSync(script, '\nwindow.morbaneNewBuild = true;\n');
  const digest = crypto.createHash('sha256').update(fs.readFileSync(script)).digest('hex');
  const worker = path.join(folder, 'sw.js');
  const name = 'morbane-0123456789abcdef';
  const source = fs.readFileSync(worker, 'utf8');
  const newWorker = source.replace(/morbane-[0-9a-f]{16}/, name)
    .replace(/("page\.js": ")[0-9a-f]{64}"/, `$1${digest}"`);
  assert.notEqual(newWorker.replace(name, ''), source.replace(/morbane-[0-9a-f]{16}/, ''),
                  'the worker names no digest of page.js');
  fs.writeFileSync(worker, newWorker);

  // The next visit: the new worker keeps the new files and drops the old ones.
  await page.reload();
  await h.settle(page, 0);
  let second = await kept(page);
  for (const until = Date.now() + 60000; second.names.join() !== name && Date.now() < until;) {
    await new Promise((resolve) => setTimeout(resolve, 50));
    second = await kept(page);
  }
  // Where the workers are, should the new one not have taken over.
  const workers = await page.evaluate(async () => {
    const registration = await navigator.serviceWorker.getRegistration();
    return ['installing', 'waiting', 'active'].map((state) => `${state} ` +
      (registration?.[state] ? `${registration[state].scriptURL} ${registration[state].state}` : '-'));
  });
  assert.deepEqual(second.names, [name], workers.join('; '));
  assert.deepEqual(second.files[name], first.files[first.names[0]]);
  // And the page is the new build's from then on, with the network cut too.
  await context.setOffline(true);
  await site.close();
  await page.reload();
  await h.settle(page, 0);
  assert.equal(await page.evaluate(() => window.morbaneNewBuild), true);
});
