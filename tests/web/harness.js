// What the browser tests share: the page served and opened in headless Chromium, the run's state
// as the page tells it, the canvas read back, and the headless driver's pictures for the same keys.
'use strict';

const { execFileSync } = require('child_process');
const fs = require('fs');
const path = require('path');
const { PNG } = require('pngjs');
const { chromium } = require('playwright-core');
const { serve } = require('../../tools/serve-web');

const WIDTH = 640;
const HEIGHT = 400;

function need(name) {
  const value = process.env[name];
  if (!value) throw new Error(`${name} is not set (run the browser tests with tools/test-web)`);
  return value;
}

// The character each key of the page delivers to the game: the same as the window's keys.
const CHARACTER = {
  Space: ' ', Enter: '\r', NumpadEnter: '\r', Backspace: '\b', Escape: '\x1b',
  ArrowUp: '8', ArrowDown: '2', ArrowLeft: '4', ArrowRight: '6',
  Home: '7', PageUp: '9', End: '1', PageDown: '3',
  KeyA: 'a', 'Shift+KeyA': 'A', 'Shift+KeyY': 'Y', 'Shift+KeyN': 'N', 'Shift+Digit1': '!',
};
for (let d = 0; d <= 9; ++d) {
  CHARACTER[`Digit${d}`] = String(d);
  CHARACTER[`Numpad${d}`] = String(d);
}

// The key script line that types the same character under the headless driver.
function scriptLine(character) {
  const named = { ' ': 'Space', '\r': 'Return', '\b': 'Backspace', '\x1b': 'Escape' };
  if (named[character]) return `key ${named[character]}`;
  if (/^[0-9]$/.test(character)) return `key KP${character}`;
  return `type ${character}`;
}

// The folder for this run's pictures: the headless driver's, and the page's when they differ.
function outputFolder(name) {
  const dir = path.join(need('MORBANE_TEST_OUT'), name);
  fs.mkdirSync(dir, { recursive: true });
  return dir;
}

// Runs the headless driver on `lines` (`@` standing for its folder), with `options` after its
// own; returns that folder.
function runHeadless(lines, name, options = []) {
  const dir = outputFolder(name);
  const script = path.join(dir, 'keys.txt');
  fs.writeFileSync(script, lines.map((line) => line.replace('@', dir + '/')).join('\n') + '\n');
  execFileSync(need('MORBANE_HEADLESS'), ['--headless', script, '--screenshot',
                                           path.join(dir, 'final.png'), ...options],
               { stdio: 'inherit' });
  return dir;
}

// The headless driver's PNG files as RGB bytes.
function readPng(file) {
  const { width, height, data } = PNG.sync.read(fs.readFileSync(file));
  const rgb = Buffer.alloc(width * height * 3);
  for (let p = 0; p < width * height; ++p) data.copy(rgb, 3 * p, 4 * p, 4 * p + 3);
  return { width, height, rgb };
}

// Pixels that differ between the canvas (RGBA) and a headless picture (RGB), outside `masks`
// and inside `region` (all given as {x0, y0, x1, y1}, ends included).
function differences(rgba, png, { masks = [], region = null } = {}) {
  const inside = (x, y, r) => x >= r.x0 && x <= r.x1 && y >= r.y0 && y <= r.y1;
  let count = 0;
  let first = null;
  for (let y = 0; y < HEIGHT; ++y) {
    for (let x = 0; x < WIDTH; ++x) {
      if (region && !inside(x, y, region)) continue;
      if (masks.some((m) => inside(x, y, m))) continue;
      const p = y * WIDTH + x;
      if (rgba[4 * p] !== png.rgb[3 * p] || rgba[4 * p + 1] !== png.rgb[3 * p + 1] ||
          rgba[4 * p + 2] !== png.rgb[3 * p + 2]) {
        if (!first) {
          first = `(${x},${y}) page ${[...rgba.subarray(4 * p, 4 * p + 3)]} ` +
                  `headless ${[...png.rgb.subarray(3 * p, 3 * p + 3)]}`;
        }
        ++count;
      }
    }
  }
  return { count, first };
}

// A picture of the canvas kept for a look when a comparison fails.
function keepPicture(rgba, file) {
  const png = new PNG({ width: WIDTH, height: HEIGHT });
  Buffer.from(rgba.buffer, rgba.byteOffset, WIDTH * HEIGHT * 4).copy(png.data);
  fs.writeFileSync(file, PNG.sync.write(png));
}

async function openSite() {
  const server = await serve(need('MORBANE_SITE'), 0);
  const url = `http://127.0.0.1:${server.address().port}/`;
  const browser = await chromium.launch({
    executablePath: need('MORBANE_CHROMIUM'),
    args: ['--headless', '--disable-gpu', '--no-first-run', '--disable-background-networking',
           '--disable-component-update', '--disable-sync'],
  });
  // A Japanese browser's pages, as a Japanese player's: a page's first visit follows the browser's
  // language, and the tests of another language ask for their own locale.
  const newContext = browser.newContext.bind(browser);
  const newPage = browser.newPage.bind(browser);
  browser.newContext = (options = {}) => newContext({ locale: 'ja-JP', ...options });
  browser.newPage = (options = {}) => newPage({ locale: 'ja-JP', ...options });
  return {
    url,
    browser,
    async close() {
      await browser.close();
      await new Promise((resolve) => server.close(resolve));
    },
  };
}

const state = (page) => page.evaluate(() => window.morbaneState);

// Waits until the game has taken `typed` keys in all, has come back to read the keyboard and
// finds nothing, and the canvas shows the model as it is.
async function settle(page, typed, { ended = false, timeout = 20000 } = {}) {
  await page.waitForFunction(({ typed, ended }) => {
    const s = window.morbaneState;
    return s !== null && s.typed === typed && s.delivered === typed && s.shown === s.revision &&
           (ended ? s.ended : s.emptyReads >= 1);
  }, { typed, ended }, { timeout, polling: 10 });
  return state(page);
}

// The picture that the screen's canvas shows, 640 x 400 RGBA as the game draws it; run in the
// page. The canvas holds it at a whole scale, each game pixel a square block, read at its first
// pixel.
function shownPixels() {
  const canvas = document.getElementById('screen');
  const whole = canvas.width / 640;
  const held = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
  if (whole === 1) return held;
  const data = new Uint8ClampedArray(640 * 400 * 4);
  for (let y = 0; y < 400; ++y) {
    for (let x = 0; x < 640; ++x) {
      const i = 4 * (y * 640 + x);
      const j = 4 * (y * whole * canvas.width + x * whole);
      for (let k = 0; k < 4; ++k) data[i + k] = held[j + k];
    }
  }
  return data;
}
// Its source, for the functions that run in the page.
const SHOWN_PIXELS = shownPixels.toString();

// The game's picture as RGBA bytes, read back from the page's screen.
const canvasPixels = async (page) => Buffer.from(await page.evaluate((read) => {
  const data = new Function(`return (${read})()`)();
  let text = '';
  for (let i = 0; i < data.length; i += 0x8000) {
    text += String.fromCharCode.apply(null, data.subarray(i, i + 0x8000));
  }
  return btoa(text);
}, SHOWN_PIXELS), 'base64');

// Waits until the canvas comes to show `png` (with `same` false: to differ from it) but for
// `masks`, with the page's own polling, for `timeout` ms at most; returns the pixels that differ
// then.
async function untilPicture(page, png, { masks = [], same = true, timeout = 20000 } = {}) {
  await page.evaluate((rgb) => {
    window.morbaneWanted = Uint8Array.from(atob(rgb), (c) => c.charCodeAt(0));
  }, png.rgb.toString('base64'));
  await page.waitForFunction(({ masks, same, read }) => {
    const data = new Function(`return (${read})()`)();
    const wanted = window.morbaneWanted;
    const inside = (x, y, r) => x >= r.x0 && x <= r.x1 && y >= r.y0 && y <= r.y1;
    for (let p = 0; p < 640 * 400; ++p) {
      if (data[4 * p] === wanted[3 * p] && data[4 * p + 1] === wanted[3 * p + 1] &&
          data[4 * p + 2] === wanted[3 * p + 2]) continue;
      const x = p % 640, y = Math.floor(p / 640);
      if (!masks.some((m) => inside(x, y, m))) return !same;
    }
    return same;
  }, { masks, same, read: SHOWN_PIXELS }, { timeout, polling: 'raf' }).catch(() => {});
  return differences(await canvasPixels(page), png, { masks }).count;
}

// Processor seconds used so far by each of the browser's processes.
async function processTimes(browser) {
  const session = await browser.newBrowserCDPSession();
  const { processInfo } = await session.send('SystemInfo.getProcessInfo');
  await session.detach();
  return processInfo;
}

// A page of the site in a desktop's view, with the errors its scripts throw; at `address` (a
// query such as '?stage=1-4-1'), settled in play or at its first wait, where one is given.
async function desktopPage(site, address) {
  const page = await site.browser.newPage({ viewport: { width: 1280, height: 900 } });
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  if (address !== undefined) {
    await page.goto(`${site.url}${address}`);
    await settle(page, 0);
  }
  return { page, errors };
}

module.exports = {
  need, WIDTH, HEIGHT, CHARACTER, scriptLine, outputFolder, runHeadless, readPng, differences, keepPicture,
  openSite, settle, state, canvasPixels, untilPicture, processTimes, desktopPage,
};
