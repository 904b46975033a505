// The page as an app: its manifest and icons, the service worker that keeps its files, the
// browser's own verdict that it can be installed, a run with the network cut, and a new build
// that replaces the kept files.
'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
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

// A folder served on this machine, with a way to cut the server off for good.
async function serveFolder(folder) {
  const server = await serve(folder, 0);
  return {
    url: `http://127.0.0.1:${server.address().port}/`,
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
    executablePath: process.env.MORBANE_CHROMIUM, args: ARGS, viewport,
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
        icons.push({ sizes: icon.sizes, type: icon.type, width: bitmap.width, height: bitmap.height,
                     corner: [...data.subarray(0, 3)], middle: [...data.subarray(middle, middle + 3)] });
      }
      return { type: response.headers.get('content-type'), json, icons,
               start: new URL(json.start_url, link.href).href,
               theme: document.querySelector('meta[name="theme-color"]').content };
    });
    assert.match(manifest.type, /^application\/manifest\+json/);
    assert.equal(manifest.json.name, 'MORBANE');
    assert.equal(manifest.start, site.url);
    assert.equal(manifest.json.display, 'standalone');
    assert.equal(manifest.json.theme_color, manifest.theme);
    assert.deepEqual(manifest.icons.map((i) => [i.sizes, i.type, i.width, i.height]),
                     [['192x192', 'image/png', 192, 192], ['512x512', 'image/png', 512, 512]]);
    // The board square's face around the stone, as in the favicon; the stone in the middle.
    for (const icon of manifest.icons) {
      assert.deepEqual(icon.corner, [0xcc, 0xee, 0xdd], icon.sizes);
      assert.notDeepEqual(icon.middle, icon.corner, icon.sizes);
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

  const worker = path.join(folder, 'sw.js');
  const name = 'morbane-0123456789abcdef';
  fs.writeFileSync(worker, fs.readFileSync(worker, 'utf8').replace(/morbane-[0-9a-f]{16}/, name));
  fs.appendFileSync(path.join(folder, 'page.js'), '\nwindow.morbaneNewBuild = true;\n');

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
