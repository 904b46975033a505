// The page on every screen in headless Chromium: the screen fills the room it has and stays sharp
// (each game pixel one square block at the whole scale the canvas holds), the status line under
// it in view, the key map beside it or below; on a phone the screen spans the width and a keypad
// below it plays a whole run by taps; the note says where the keys are; the favicon is the game's
// stone.
'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const path = require('path');
const h = require('./harness');

const CLOCK = { x0: 400, y0: 336, x1: 527, y1: 367 };

// Where the screen, the key map and the keypad are, and how the canvas holds the picture: `held`
// its own size, `blocks` the pixels of the canvas that are not the colour of their block.
const layout = (page) => page.evaluate(() => {
  const canvas = document.getElementById('screen');
  const box = (element) => {
    const r = element.getBoundingClientRect();
    return { left: r.left, top: r.top, right: r.right, bottom: r.bottom, width: r.width, height: r.height };
  };
  const whole = canvas.width / 640;
  // Each block is one colour, that of its first pixel, which the harness reads as the game's pixel.
  const held = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
  let blocks = 0;
  for (let y = 0; y < canvas.height; ++y) {
    for (let x = 0; x < canvas.width; ++x) {
      const i = 4 * (y * canvas.width + x);
      const j = 4 * ((y - y % whole) * canvas.width + (x - x % whole));
      if (held[i] !== held[j] || held[i + 1] !== held[j + 1] || held[i + 2] !== held[j + 2]) ++blocks;
    }
  }
  const keypad = document.getElementById('keypad');
  return {
    viewport: { width: window.innerWidth, height: window.innerHeight, ratio: window.devicePixelRatio },
    screen: box(canvas),
    side: box(document.getElementById('side')),
    stacked: document.getElementById('page').classList.contains('stacked'),
    held: [canvas.width, canvas.height],
    whole,
    blocks,
    rendering: getComputedStyle(canvas).imageRendering,
    keypad: keypad.offsetHeight > 0 ? box(keypad) : null,
    keys: [...keypad.querySelectorAll('button')].map((b) => ({ label: b.textContent, ...box(b) })),
  };
});

// The screen's shape is 8:5 within one device pixel, and the canvas holds the picture at the
// largest whole scale that fits the screen's device pixels, every block one game pixel.
function assertSharp(l, label) {
  const w = l.screen.width * l.viewport.ratio;
  const h = l.screen.height * l.viewport.ratio;
  assert.ok(Math.abs(w * 5 - h * 8) <= 8, `${label}: ${w} x ${h} is not 8:5`);
  assert.ok(Number.isInteger(l.whole) && l.whole >= 1, `${label}: held at ${l.held}`);
  assert.deepEqual(l.held, [640 * l.whole, 400 * l.whole]);
  assert.equal(l.whole, Math.max(1, Math.floor(Math.min(w / 640, h / 400) + 1e-9)), label);
  assert.equal(l.blocks, 0, `${label}: pixels of the canvas that are not their game pixel`);
}

test('the screen fills the room beside the key map, kept sharp', async (t) => {
  const pictures = h.runHeadless(['shot @intro.png', 'stop'], 'screens-intro');
  const site = await h.openSite();
  t.after(() => site.close());
  for (const [width, height] of [[1366, 768], [1400, 900]]) {
    await t.test(`${width} x ${height}`, async () => {
      const page = await site.browser.newPage({ viewport: { width, height } });
      await page.goto(site.url);
      await h.settle(page, 0);
      const l = await layout(page);
      // Larger than the screen's own size, within the window, the key map beside it.
      assert.ok(l.screen.width > 640 && l.screen.height > 400, `${l.screen.width} x ${l.screen.height}`);
      assert.ok(l.screen.right <= width && l.screen.bottom <= height, 'the screen leaves the window');
      assert.ok(l.screen.height >= height - 2 * 16 - 1 || l.screen.right >= l.side.left - 16 - 1,
                'the screen does not fill the room it has');
      assert.equal(l.stacked, false);
      assert.ok(l.side.left >= l.screen.right, 'the key map is not beside the screen');
      assert.equal(l.keypad, null, 'a keypad without a touch screen');
      assert.equal(l.rendering, 'auto');
      assertSharp(l, `${width} x ${height}`);
      const picture = h.differences(await h.canvasPixels(page), h.readPng(path.join(pictures, 'intro.png')));
      assert.equal(picture.count, 0, `the picture differs, first ${picture.first}`);
      await page.close();
    });
  }

  await t.test('the favicon is the stone', async () => {
    const page = await site.browser.newPage();
    await page.goto(site.url);
    const icon = await page.evaluate(async () => {
      const link = document.querySelector('link[rel="icon"]');
      const response = await fetch(link.href);
      const bitmap = await createImageBitmap(await response.blob());
      const canvas = document.createElement('canvas');
      canvas.width = bitmap.width;
      canvas.height = bitmap.height;
      const context = canvas.getContext('2d');
      context.drawImage(bitmap, 0, 0);
      const data = context.getImageData(0, 0, bitmap.width, bitmap.height).data;
      const colours = new Set();
      const alphas = new Set();
      for (let i = 0; i < data.length; i += 4) {
        alphas.add(data[i + 3]);
        if (data[i + 3] === 0) continue;
        colours.add(((data[i] << 16) | (data[i + 1] << 8) | data[i + 2]).toString(16).padStart(6, '0'));
      }
      return { type: response.headers.get('content-type'), width: bitmap.width, height: bitmap.height,
               corner: [...data.subarray(0, 4)], colours: [...colours].sort(), alphas: [...alphas].sort(),
               title: document.title };
    });
    assert.equal(icon.title, 'MORBANE');
    assert.match(icon.type, /^image\/png/);
    assert.deepEqual([icon.width, icon.height], [64, 64]);
    // The stone's discs and its dark rim on a transparent ground, every pixel wholly one or the
    // other.
    assert.deepEqual(icon.corner, [0, 0, 0, 0]);
    assert.deepEqual(icon.alphas, [0, 255]);
    assert.deepEqual(icon.colours, ['777744', 'eeeeaa', 'ffffcc']);
    await page.close();
  });
});

// A whole run on the keypad, with the keys it sends and what the headless driver types for them.
const KEY = {
  Space: ' ', Enter: '\r', Backspace: '\b', Escape: '\x1b', NumpadDecimal: '.', NumpadSubtract: '-',
  KeyY: 'Y', KeyN: 'N', KeyH: 'H',
};
for (let d = 0; d <= 9; ++d) KEY[`Numpad${d}`] = String(d);

// Stage 1 of the 4-board at difficulty 1 (see e2e.test.js): every answer of the dialog on the
// keypad, its editing keys, N to ask again, the key help, the cursor moved on the keypad, a pick
// and a roll by taps on the screen, the give-up with its replay, and the farewell.
const middle = (x, y) => [115 + 30 * x, 155 + 30 * y];  // of square (x, y), in the picture
const TAPS = [
  { name: 'title', keys: ['Space'] },
  { name: 'board-size', keys: ['Space'] },
  { name: 'edited', keys: ['NumpadDecimal', 'NumpadSubtract', 'Numpad8', 'Backspace', 'Backspace'] },
  { name: 'board-size-confirm', keys: ['Backspace', 'Numpad4', 'Enter'] },
  { name: 'asked-again', keys: ['KeyN'] },
  { name: 'difficulty', keys: ['Numpad4', 'Enter', 'KeyY'] },
  { name: 'difficulty-confirm', keys: ['Numpad1', 'Enter'] },
  { name: 'stage-mode', keys: ['KeyY'] },
  { name: 'stage-number', keys: ['Numpad2', 'Enter'] },
  { name: 'stage-number-confirm', keys: ['Numpad1', 'Enter'] },
  { name: 'start-position', keys: ['KeyY'], masks: [CLOCK] },
  { name: 'help', keys: ['Escape'], masks: [CLOCK] },
  { name: 'help-closed', keys: ['Numpad5'], masks: [CLOCK] },
  { name: 'cursor-moved', keys: ['Numpad6', 'Numpad2', 'Numpad4', 'Numpad8'], masks: [CLOCK] },
  { name: 'pick', keys: [], taps: [middle(3, 3)], masks: [CLOCK] },
  { name: 'roll-over-4-4', keys: [], taps: [middle(5, 5)], masks: [CLOCK] },
  { name: 'give-up', keys: ['KeyH'], masks: [CLOCK] },
  { name: 'replay-1', keys: ['Space'], masks: [CLOCK] },
  { name: 'replay-end', keys: ['Space'], masks: [CLOCK] },
  { name: 'farewell', keys: ['Enter'], ended: true },
];

test('on a phone the screen spans the width and the keypad plays a whole run by taps', async (t) => {
  const lines = [];
  TAPS.forEach((step, i) => {
    for (const [x, y] of step.taps || []) lines.push(`click ${x} ${y}`);
    for (const code of step.keys) lines.push(h.scriptLine(KEY[code]));
    if (i + 1 < TAPS.length) lines.push(`shot @${step.name}.png`);
  });
  const pictures = h.runHeadless(lines, 'phone');
  const site = await h.openSite();
  t.after(() => site.close());
  const context = await site.browser.newContext({
    viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true,
  });
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  await page.goto(site.url);
  await h.settle(page, 0);

  await t.test('the page', async () => {
    assert.equal(await page.evaluate(() => matchMedia('(pointer: coarse)').matches), true);
    const l = await layout(page);
    assert.ok(Math.abs(l.screen.left) < 0.5 && Math.abs(l.screen.width - 390) < 0.5,
              `the screen spans ${l.screen.left} to ${l.screen.right} of 390`);
    assert.ok(l.screen.right <= 390.5, 'the page scrolls sideways');
    assertSharp(l, 'the phone');
    assert.ok(l.keypad, 'no keypad on a touch screen');
    assert.ok(l.keypad.top >= l.screen.bottom, 'the keypad is not below the screen');
    assert.ok(l.keypad.bottom <= 844, 'the keypad is not in view');
    assert.deepEqual(l.keys.map((k) => k.label),
                     ['7', '8', '9', 'ESC', 'STOP', '4', '5', '6', 'Y', 'N', '1', '2', '3', 'H', '\u232b',
                      '0', '.', '-', 'Space', '\u23ce']);
    for (const key of l.keys) {
      assert.ok(key.width >= 44 && key.height >= 44, `${key.label}: ${key.width} x ${key.height}`);
      assert.ok(key.left >= 0 && key.right <= 390, `${key.label} is not in view`);
    }
  });

  let typed = 0;
  for (const step of TAPS) {
    await t.test(step.name, async () => {
      const screen = await page.evaluate(() => {
        const box = document.getElementById('screen').getBoundingClientRect();
        return { left: box.left, top: box.top, width: box.width, height: box.height };
      });
      for (const [x, y] of step.taps || []) {
        await page.touchscreen.tap(screen.left + (x + 0.5) * screen.width / h.WIDTH,
                                   screen.top + (y + 0.5) * screen.height / h.HEIGHT);
      }
      for (const code of step.keys) await page.tap(`#keypad button[data-code="${code}"]`);
      typed += (step.taps || []).length + step.keys.length;
      await h.settle(page, typed, { ended: step.ended });
      const file = path.join(pictures, step.ended ? 'final.png' : `${step.name}.png`);
      const { count, first } = h.differences(await h.canvasPixels(page), h.readPng(file), step);
      assert.equal(count, 0, `${step.name}: ${count} pixels differ, first ${first}`);
    });
  }
  await t.test('the end', async () => {
    const end = await h.state(page);
    assert.equal(end.status, 0);
    assert.equal(end.stops, 0);
    assert.deepEqual(errors, []);
  });
});

test('the keypad\'s STOP ends the game at once', async (t) => {
  const pictures = h.runHeadless(['stop'], 'phone-stop');
  const site = await h.openSite();
  t.after(() => site.close());
  const context = await site.browser.newContext({
    viewport: { width: 390, height: 844 }, deviceScaleFactor: 2, isMobile: true, hasTouch: true,
  });
  const page = await context.newPage();
  await page.goto(site.url);
  await h.settle(page, 0);
  await page.tap('#keypad button[data-stop]');
  const end = await h.settle(page, 0, { ended: true });
  assert.equal(end.stops, 1);
  const { count, first } = h.differences(await h.canvasPixels(page), h.readPng(path.join(pictures, 'final.png')));
  assert.equal(count, 0, `first ${first}`);
});

// The keys beside the screen in landscape: where the keypad and the comfort keys are, and where
// the page's text is.
const landscapeLayout = (page) => page.evaluate(() => {
  const box = (element) => {
    const r = element.getBoundingClientRect();
    return { left: r.left, top: r.top, right: r.right, bottom: r.bottom, width: r.width, height: r.height };
  };
  const keys = (id) => [...document.querySelectorAll(`#${id} button`)]
    .map((b) => ({ label: b.textContent, title: b.title, ...box(b) }));
  return {
    landscape: document.getElementById('page').classList.contains('landscape'),
    controls: box(document.getElementById('controls')),
    keys: keys('keypad'),
    comforts: keys('comforts'),
    keyMap: box(document.getElementById('keys')),
    status: box(document.getElementById('play-status')),
    scroll: [window.scrollX, window.scrollY],
    scrollWidth: document.documentElement.scrollWidth,
    scrollHeight: document.documentElement.scrollHeight,
  };
});

test('in landscape the keypad stands beside the screen, both in view', async (t) => {
  const site = await h.openSite();
  t.after(() => site.close());
  for (const [width, height, ratio, narrowest] of [[844, 390, 3, 480], [667, 375, 2, 0]]) {
    await t.test(`${width} x ${height}`, async () => {
      const context = await site.browser.newContext({
        viewport: { width, height }, deviceScaleFactor: ratio, isMobile: true, hasTouch: true,
      });
      const page = await context.newPage();
      await page.goto(site.url);
      await h.settle(page, 0);
      const l = await layout(page);
      const k = await landscapeLayout(page);
      assert.equal(k.landscape, true);
      assertSharp(l, `${width} x ${height}`);
      // Both wholly inside the viewport, as the page opens, without scrolling either way.
      assert.deepEqual(k.scroll, [0, 0]);
      assert.ok(k.scrollWidth <= width, `the page is ${k.scrollWidth} wide`);
      for (const [name, b] of [['the screen', l.screen], ['the keys', k.controls],
                               ...[...k.keys, ...k.comforts].map((key) => [key.label, key])]) {
        assert.ok(b.left >= 0 && b.top >= 0 && b.right <= width && b.bottom <= height,
                  `${name} leaves the viewport: ${JSON.stringify(b)}`);
      }
      for (const key of [...k.keys, ...k.comforts]) {
        assert.ok(key.width >= 44 && key.height >= 44, `${key.label}: ${key.width} x ${key.height}`);
      }
      // The keys beside the screen, the screen as large as the rest allows: the whole height
      // that the status line under it leaves, or the whole width up to the keys.
      assert.ok(k.controls.left >= l.screen.right, 'the keys are not beside the screen');
      assert.ok(k.status.top >= l.screen.bottom && k.status.bottom <= height - 8 + 0.5,
                `the status line is not under the screen in view: ${JSON.stringify(k.status)}`);
      assert.ok(k.status.bottom >= height - 8 - 1 || l.screen.right >= k.controls.left - 8 - 1,
                `the screen (${l.screen.width} x ${l.screen.height}) does not fill the room it has`);
      assert.ok(l.screen.width >= narrowest, `the screen is ${l.screen.width} wide`);
      // The key map below, reached by scrolling.
      assert.ok(k.keyMap.top >= l.screen.bottom && k.keyMap.top >= height, 'the key map is in the way');
      assert.ok(k.scrollHeight > height);
      await page.screenshot({ path: path.join(h.outputFolder('landscape'), `${width}x${height}.png`) });
      await context.close();
    });
  }
});

// A whole stage in landscape, by taps on the screen and on the keypad, with its comfort keys on
// the way; the phone turned to portrait and back in the middle of it.
const STAGE = [
  { name: 'title', keys: ['Space'] },
  { name: 'board-size', keys: ['Space'] },
  { name: 'start-position', keys: ['Numpad4', 'Enter', 'KeyY', 'Numpad1', 'Enter', 'KeyY',
                                    'Numpad2', 'Enter', 'Numpad1', 'Enter', 'KeyY'], masks: [CLOCK] },
  { name: 'pick', taps: [middle(3, 3)], masks: [CLOCK] },
  { name: 'rolled', taps: [middle(5, 5)], masks: [CLOCK] },
  { name: 'turned-to-portrait', turn: [390, 844], masks: [CLOCK] },
  { name: 'undone', comforts: ['Undo'], masks: [CLOCK] },
  { name: 'turned-back', turn: [844, 390], masks: [CLOCK] },
  { name: 'redone', comforts: ['Redo'], masks: [CLOCK] },
  { name: 'restarted', comforts: ['Restart'], masks: [CLOCK] },
  { name: 'restart-undone', comforts: ['Undo'], masks: [CLOCK] },
  { name: 'pick-again', taps: [middle(3, 4)], masks: [CLOCK] },
  { name: 'completion', taps: [middle(5, 2)], region: { x0: 0, y0: 0, x1: 639, y1: 127 } },
  { name: 'farewell', keys: ['Enter'], ended: true },
];
const COMFORT = { Undo: 'u', Redo: 'r', Restart: 'R' };

test('in landscape a whole stage is played by taps, with undo, redo and restart, and the phone ' +
     'turned on the way', async (t) => {
  const lines = [];
  STAGE.forEach((step, i) => {
    for (const [x, y] of step.taps || []) lines.push(`click ${x} ${y}`);
    for (const code of step.keys || []) lines.push(h.scriptLine(KEY[code]));
    for (const label of step.comforts || []) lines.push(h.scriptLine(COMFORT[label]));
    if (i + 1 < STAGE.length) lines.push(`shot @${step.name}.png`);
  });
  const pictures = h.runHeadless(lines, 'landscape-stage');
  const site = await h.openSite();
  t.after(() => site.close());
  const context = await site.browser.newContext({
    viewport: { width: 844, height: 390 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true,
  });
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  await page.goto(site.url);
  await h.settle(page, 0);
  // Kept by the page as long as it is not loaded again.
  await page.evaluate(() => { window.sameRun = true; });

  let typed = 0;
  for (const step of STAGE) {
    await t.test(step.name, async () => {
      if (step.turn) {
        const [width, height] = step.turn;
        await page.setViewportSize({ width, height });
        await page.waitForFunction((landscape) =>
          document.getElementById('page').classList.contains('landscape') === landscape,
        width > height);
        assertSharp(await layout(page), `turned to ${width} x ${height}`);
      }
      const screen = await page.evaluate(() => {
        const box = document.getElementById('screen').getBoundingClientRect();
        return { left: box.left, top: box.top, width: box.width, height: box.height };
      });
      for (const [x, y] of step.taps || []) {
        await page.touchscreen.tap(screen.left + (x + 0.5) * screen.width / h.WIDTH,
                                   screen.top + (y + 0.5) * screen.height / h.HEIGHT);
      }
      for (const code of step.keys || []) await page.tap(`#keypad button[data-code="${code}"]`);
      for (const label of step.comforts || []) {
        await page.tap(`#comforts button:text-is("${label}")`);
      }
      typed += (step.taps || []).length + (step.keys || []).length + (step.comforts || []).length;
      await h.settle(page, typed, { ended: step.ended });
      assert.deepEqual(await page.evaluate(() => [window.scrollX, window.scrollY]), [0, 0],
                       'the page has scrolled');
      const file = path.join(pictures, step.ended ? 'final.png' : `${step.name}.png`);
      const { count, first } = h.differences(await h.canvasPixels(page), h.readPng(file), step);
      assert.equal(count, 0, `${step.name}: ${count} pixels differ, first ${first}`);
    });
  }
  await t.test('the end', async () => {
    const end = await h.state(page);
    assert.equal(end.ended, true);
    assert.equal(end.status, 0);
    assert.equal(end.stops, 0);
    assert.equal(await page.evaluate(() => window.sameRun), true, 'the page was loaded again');
    assert.deepEqual(errors, []);
  });
});

test('the comfort keys say what they do', async (t) => {
  const site = await h.openSite();
  t.after(() => site.close());
  const context = await site.browser.newContext({
    viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true,
  });
  const page = await context.newPage();
  await page.goto(site.url);
  await h.settle(page, 0);
  const k = await landscapeLayout(page);
  assert.equal(k.landscape, false);
  assert.deepEqual(k.comforts.map((key) => key.label),
                   ['Undo', 'Redo', 'Restart', 'Clear view', 'Hint', 'Keys', 'Next']);
  for (const [key, meaning] of [[k.comforts[0], /^Undo: /], [k.comforts[1], /^Redo: /],
                                [k.comforts[2], /^Restart: /], [k.comforts[3], /^Clear view: /],
                                [k.comforts[4], /^Hint: /], [k.comforts[5], /^Keys: /],
                                [k.comforts[6], /^Next stage: /]]) {
    assert.match(key.title, meaning);
    assert.ok(key.width >= 44 && key.height >= 44, `${key.label}: ${key.width} x ${key.height}`);
    assert.ok(key.left >= 0 && key.right <= 390 && key.bottom <= 844, `${key.label} is not in view`);
  }
  // Below the keypad, in its style.
  assert.ok(k.comforts[0].top >= Math.max(...k.keys.map((key) => key.bottom)));
  const style = await page.evaluate(() => {
    const look = (selector) => {
      const s = getComputedStyle(document.querySelector(selector));
      return [s.backgroundColor, s.borderTopColor, s.borderRadius, s.fontWeight, s.minHeight];
    };
    return { keypad: look('#keypad button[data-code="Space"]'), comfort: look('#comforts button') };
  });
  assert.deepEqual(style.comfort, style.keypad);
});

// The three screens of a sitting: a desktop's window, a phone upright and on its side.
const SCREENS = [
  { name: 'desktop 1280 x 900', viewport: { width: 1280, height: 900 } },
  { name: 'phone 390 x 844', viewport: { width: 390, height: 844 }, deviceScaleFactor: 3,
    isMobile: true, hasTouch: true },
  { name: 'phone 844 x 390', viewport: { width: 844, height: 390 }, deviceScaleFactor: 3,
    isMobile: true, hasTouch: true },
];
// Stage 1-4-1's two rolls by keyboard, the rolls made after each key, then Return on the flash.
const ROLLS = [['ArrowRight', 0], ['ArrowDown', 0], ['Space', 0], ['Numpad3', 1],
               ['Numpad2', 1], ['Space', 1], ['Numpad9', 2]];

test('the status line is in view under the screen on every screen, and tells each roll at once ' +
     'and the result after the farewell', async (t) => {
  const site = await h.openSite();
  t.after(() => site.close());
  for (const { name, ...options } of SCREENS) {
    await t.test(name, async () => {
      const { width, height } = options.viewport;
      const context = await site.browser.newContext(options);
      const page = await context.newPage();
      const errors = [];
      page.on('pageerror', (error) => errors.push(error.message));
      await page.goto(`${site.url}?stage=1-4-1&lang=en`);
      await h.settle(page, 0);
      // Inside the viewport as the page opens, under the screen and clear of it, its text whole.
      const seen = async () => {
        const l = await layout(page);
        const k = await landscapeLayout(page);
        const b = k.status;
        assert.deepEqual(k.scroll, [0, 0], 'the page has scrolled');
        assert.ok(b.left >= 0 && b.top >= 0 && b.right <= width + 0.5 && b.bottom <= height + 0.5,
                  `the status line leaves the viewport: ${JSON.stringify(b)}`);
        assert.ok(b.top >= l.screen.bottom && b.left >= l.screen.left - 0.5 &&
                  b.right <= l.screen.right + 0.5, `not under the screen: ${JSON.stringify(b)}`);
        const whole = await page.$eval('#play-status', (e) => e.scrollHeight <= e.clientHeight &&
                                                              e.scrollWidth <= e.clientWidth);
        assert.ok(whole, 'the status line is cut');
        return page.textContent('#play-status');
      };
      // The par comes once the solver has proved it, in the idle time of play.
      await page.waitForFunction(() => /\bpar 2\b/.test(
        document.getElementById('play-status').textContent));
      assert.match(await seen(), /^Stage 1.4.1 · 0 rolls · par 2\b/);
      let typed = 0;
      for (const [key, rolls] of ROLLS) {
        await page.keyboard.press(key);
        await h.settle(page, ++typed);
        const text = await seen();
        assert.match(text, new RegExp(`\\b${rolls} rolls?\\b`), `after ${key}`);
        assert.match(text, /\bpar 2\b/);
      }
      // The finishing roll is counted while the flash still goes on, as the result.
      assert.equal((await h.state(page)).mode, 8);
      assert.match(await seen(), /^solved, 2 rolls · par 2\b/);
      await page.keyboard.press('Enter');
      await h.settle(page, ++typed, { ended: true });
      const result = await seen();
      assert.match(result, /^solved, 2 rolls · par 2 · 0 hints\b/);
      await page.screenshot({ path: path.join(h.outputFolder('status'),
                                              `${width}x${height}-farewell.png`) });
      // A line that wraps onto more lines than its room gets more room, still in view.
      await page.evaluate((text) => {
        document.getElementById('play-status').textContent = text;
      }, Array(4).fill(result).join(' · '));
      await page.waitForFunction(() => {
        const status = document.getElementById('play-status').getBoundingClientRect();
        return status.bottom <= window.innerHeight;
      });
      await seen();
      assertSharp(await layout(page), `${name}, a long status line`);
      assert.deepEqual(errors, []);
      await context.close();
    });
  }
});

test('the note says where the keys are, for each layout', async (t) => {
  const site = await h.openSite();
  t.after(() => site.close());
  const where = (page) => page.evaluate(() => {
    const box = (id) => {
      const e = document.getElementById(id);
      const r = e.getBoundingClientRect();
      return { shown: e.checkVisibility(), top: r.top, left: r.left, right: r.right,
               bottom: r.bottom };
    };
    return { note: box('note'), screen: box('screen'), keys: box('keys'), keypad: box('keypad'),
             text: document.getElementById('note').textContent };
  });
  const KEY_MAP = /the keys are in the list below, “Keys in play”/;
  const checks = {
    // The key map below the note; no keypad.
    'desktop 1280 x 900': (w) => {
      assert.match(w.text, KEY_MAP);
      assert.ok(w.keys.shown && w.keys.top >= w.note.bottom, 'the key map is not below the note');
      assert.equal(w.keypad.shown, false);
    },
    'phone 390 x 844': (w) => {
      assert.match(w.text, /^Tap the keys under the screen/);
      assert.ok(w.keypad.shown && w.keypad.top >= w.screen.bottom, 'no keypad under the screen');
      assert.match(w.text, /the list of the keys is further down, “Keys in play”/);
      assert.ok(w.keys.top >= w.note.bottom, 'the key map is not further down');
    },
    'phone 844 x 390': (w) => {
      assert.match(w.text, /^Tap the keys beside the screen/);
      assert.ok(w.keypad.shown && w.keypad.left >= w.screen.right, 'no keypad beside the screen');
      assert.ok(w.keys.top >= w.note.bottom, 'the key map is not below');
    },
  };
  for (const { name, ...options } of SCREENS) {
    await t.test(name, async () => {
      const context = await site.browser.newContext(options);
      const page = await context.newPage();
      await page.goto(`${site.url}?lang=en`);
      await h.settle(page, 0);
      checks[name](await where(page));
      await context.close();
    });
  }

  await t.test('turned, the note follows; after the farewell it names the keys that go on',
               async () => {
    const context = await site.browser.newContext(SCREENS[2]);
    const page = await context.newPage();
    await page.goto(`${site.url}?stage=1-4-1`);
    await h.settle(page, 0);
    assert.match((await where(page)).text, /^Tap the keys beside the screen/);
    await page.setViewportSize({ width: 390, height: 844 });
    await page.waitForFunction(() => /^Tap the keys under the screen/.test(
      document.getElementById('note').textContent));
    await context.close();

    const desktop = await site.browser.newPage({ viewport: { width: 1280, height: 900 } });
    await desktop.goto(`${site.url}?stage=1-4-1`);
    await h.settle(desktop, 0);
    let typed = 0;
    for (const [key] of [...ROLLS, ['Enter']]) {
      await desktop.keyboard.press(key);
      await h.settle(desktop, ++typed, { ended: key === 'Enter' });
    }
    assert.match((await where(desktop)).text, /N or Next stage plays the next stage, F2 or New run/);
    await desktop.close();
  });
});
