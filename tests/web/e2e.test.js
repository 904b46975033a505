// The game on its web page in headless Chromium: a whole run typed on the page's keyboard, each
// picture on the canvas against the headless driver's picture after the same keys, then STOP.
'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('fs');
const path = require('path');
const h = require('./harness');

// The START and NOW lines: the page's clock is the time of day, while the headless driver's
// starts at 12:00:00 (and its first shot of play comes before the first NOW line).
const CLOCK = { x0: 400, y0: 336, x1: 527, y1: 367 };
// The message panel at the top; during the completion flash the lamps below change colour.
const MESSAGE_PANEL = { x0: 0, y0: 0, x1: 639, y1: 127 };

// Stage 1 of the 4-board at difficulty 1 is the worked example: the stones (3,2) (3,3) (2,4)
// (3,4) (4,4) are to become (3,2) (5,2) (4,3) (2,4) (5,5), the cursor starting on (2,2).
const RUN = [
  { name: 'intro', keys: [] },
  { name: 'title', keys: ['Space'] },
  { name: 'board-size', keys: ['Space'] },
  // Every kind of key the page turns into a character, echoed by the number input; ESC is
  // taken but not echoed.
  { name: 'echo', keys: ['ArrowUp', 'ArrowDown', 'ArrowLeft', 'ArrowRight', 'Home', 'PageUp',
                         'End', 'PageDown', 'Numpad5', 'Numpad0', 'Digit1', 'Shift+KeyA', 'KeyA',
                         'Shift+Digit1', 'Escape'] },
  { name: 'echo-erased', keys: Array(14).fill('Backspace') },
  { name: 'board-size-confirm', keys: ['Digit4', 'Enter'] },
  { name: 'difficulty', keys: ['Shift+KeyY'] },
  { name: 'difficulty-confirm', keys: ['Numpad1', 'NumpadEnter'] },
  { name: 'stage-mode', keys: ['Shift+KeyY'] },
  { name: 'stage-number', keys: ['Digit2', 'Enter'] },
  { name: 'stage-number-confirm', keys: ['Digit1', 'Enter'] },
  { name: 'start-position', keys: ['Shift+KeyY'], masks: [CLOCK] },
  { name: 'cursor-on-3-3', keys: ['ArrowRight', 'ArrowDown'], masks: [CLOCK] },
  { name: 'pick', keys: ['Space'], masks: [CLOCK] },
  { name: 'roll-over-4-4', keys: ['Numpad3'], masks: [CLOCK] },
  { name: 'cursor-on-3-4', keys: ['Numpad2'], masks: [CLOCK] },
  { name: 'pick-again', keys: ['Space'], masks: [CLOCK] },
  { name: 'completion', keys: ['PageUp'], region: MESSAGE_PANEL, flashing: true },
  { name: 'farewell', keys: ['Enter'], ended: true },
];

// The headless driver's pictures after the same characters: one shot whenever the game reads
// the keyboard after a step's keys, the last one the final screen.
function headlessPictures(steps, name) {
  const lines = [];
  steps.forEach((step, i) => {
    for (const key of step.keys) lines.push(h.scriptLine(h.CHARACTER[key]));
    if (i + 1 < steps.length) lines.push(`shot @${step.name}.png`);
  });
  const dir = h.runHeadless(lines, name);
  fs.renameSync(path.join(dir, 'final.png'), path.join(dir, `${steps.at(-1).name}.png`));
  return dir;
}

async function expectSamePicture(page, file, options, label) {
  const rgba = await h.canvasPixels(page);
  const { count, first } = h.differences(rgba, h.readPng(file), options);
  if (count === 0) return;
  const kept = path.join(h.outputFolder('page'), `${label}.png`);
  h.keepPicture(rgba, kept);
  assert.fail(`${label}: ${count} pixels differ, first ${first}; the page's picture is ${kept}, ` +
              `the headless driver's ${file}`);
}

test('a whole run on the page matches the headless driver', async (t) => {
  const pictures = headlessPictures(RUN, 'run');
  const site = await h.openSite();
  t.after(() => site.close());
  const page = await site.browser.newPage({ viewport: { width: 1700, height: 1000 } });
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  await page.goto(site.url);

  let typed = 0;
  for (const step of RUN) {
    await t.test(step.name, async () => {
      for (const key of step.keys) await page.keyboard.press(key);
      typed += step.keys.length;
      await h.settle(page, typed, { ended: step.ended });
      // Space, the arrows and the cursor block went to the game, not to scrolling the page.
      assert.equal(await page.evaluate(() => window.scrollY), 0, 'the page has scrolled');
      const file = path.join(pictures, `${step.name}.png`);
      await expectSamePicture(page, file, step, step.name);
      if (step.flashing) {
        // The unlit lamps go on pulsing while the game waits for Return.
        const before = await h.canvasPixels(page);
        await page.waitForFunction((shown) => window.morbaneState.shown !== shown,
                                   (await h.state(page)).shown);
        assert.notDeepEqual(await h.canvasPixels(page), before);
      }
    });
    if (step.name === 'cursor-on-3-3') {
      await t.test('the clock lines give the time of day', async () => {
        const text = await page.evaluate(() => window.morbaneText());
        const now = await page.evaluate(() => {
          const d = new Date();
          return d.getHours() * 3600 + d.getMinutes() * 60 + d.getSeconds();
        });
        for (const label of ['START', 'NOW']) {
          const match = text.match(new RegExp(`${label} (\\d\\d):(\\d\\d):(\\d\\d)`));
          assert.ok(match, `no ${label} line in\n${text}`);
          const seconds = Number(match[1]) * 3600 + Number(match[2]) * 60 + Number(match[3]);
          const apart = Math.abs(now - seconds);
          assert.ok(Math.min(apart, 86400 - apart) <= 60, `${label} ${match[0]} at ${now} s`);
        }
      });
    }
  }

  await t.test('the page', async () => {
    const final = await h.state(page);
    assert.equal(final.ended, true);
    assert.equal(final.status, 0);
    assert.equal(final.stops, 0);
    assert.deepEqual(errors, []);
    const layout = await page.evaluate(() => {
      const canvas = document.getElementById('screen');
      const box = canvas.getBoundingClientRect();
      return {
        width: box.width, height: box.height,
        scrollable: document.documentElement.scrollHeight > window.innerHeight,
        rendering: getComputedStyle(canvas).imageRendering,
        focused: document.activeElement === canvas,
        held: [canvas.width, canvas.height],
        again: !document.getElementById('again').hidden,
      };
    });
    // 1700 x 1000 leaves 1382 pixels of width beside the key map: the screen fills them, held
    // at twice its size and scaled the rest of the way with smoothing.
    assert.equal(layout.width, 1382);
    assert.equal(layout.height, 864);
    assert.equal(layout.rendering, 'auto');
    assert.deepEqual(layout.held, [1280, 800]);
    // The page is long enough that keys could have scrolled it.
    assert.ok(layout.scrollable);
    assert.ok(layout.focused);
    assert.ok(layout.again, 'no New run button after the end');

    // Too narrow for the key map beside the screen: the screen fills the width, the key map
    // below.
    await page.setViewportSize({ width: 900, height: 700 });
    await page.waitForFunction(() => document.getElementById('page').classList.contains('stacked'));
    const width = await page.evaluate(() => document.getElementById('screen').getBoundingClientRect().width);
    assert.equal(width, 868);
  });
});

test('STOP ends the game at once, from the keyboard and from the button', async (t) => {
  const pictures = h.runHeadless(['stop'], 'stop');
  const site = await h.openSite();
  t.after(() => site.close());
  const page = await site.browser.newPage({ viewport: { width: 1280, height: 900 } });
  await page.goto(site.url);
  await h.settle(page, 0);

  const stops = [
    ['Pause', () => page.keyboard.press('Pause')],
    ['the STOP button', () => page.click('#stop')],
  ];
  for (const [label, press] of stops) {
    await t.test(label, async () => {
      await press();
      const end = await h.settle(page, 0, { ended: true });
      assert.equal(end.stops, 1);
      assert.equal(end.status, 0);
      await expectSamePicture(page, path.join(pictures, 'final.png'), {}, `stop-${label}`);
      // New run: the game again from its introduction.
      await Promise.all([page.waitForEvent('load'), page.click('#again')]);
      await h.settle(page, 0);
      assert.match(await page.evaluate(() => window.morbaneText()), /V e l d m a r k/);
    });
  }
});

test('?lang=en gives the English texts, and the language button a new run in Japanese', async (t) => {
  // The English title, and STOP while the board size is typed.
  const pictures = h.runHeadless(['key Space', 'shot @title.png', 'key Space', 'stop', 'key Return'],
                                 'english', ['--language', 'en']);
  const site = await h.openSite();
  t.after(() => site.close());
  const page = await site.browser.newPage({ viewport: { width: 1280, height: 900 } });
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  const text = () => page.evaluate(() => window.morbaneText());

  await t.test('English', async () => {
    await page.goto(`${site.url}?lang=en`);
    await h.settle(page, 0);
    assert.equal(await page.textContent('#language'), '日本語');
    await page.keyboard.press('Space');
    await h.settle(page, 1);
    const title = await text();
    assert.match(title, /## How to play MORBANE/);
    assert.match(title, /A stone moves by rolling, always two squares ahead\./);
    assert.ok(/^[\x00-\x7f]*$/.test(title), `not all ASCII:\n${title}`);
    await expectSamePicture(page, path.join(pictures, 'title.png'), {}, 'english-title');
    await page.keyboard.press('Space');
    await page.click('#stop');
    await page.keyboard.press('Enter');
    await h.settle(page, 3, { ended: true });
    assert.match(await text(), /^Forced quit\. {8}<< MORBANE ver\.1\.00 >>/);
    await expectSamePicture(page, path.join(pictures, 'final.png'), {}, 'english-stop');
  });

  await t.test('the button: a new run in Japanese', async () => {
    await Promise.all([page.waitForEvent('load'), page.click('#language')]);
    assert.equal(new URL(page.url()).searchParams.get('lang'), 'ja');
    await h.settle(page, 0);
    assert.equal(await page.textContent('#language'), 'English');
    await page.keyboard.press('Space');
    await h.settle(page, 1);
    assert.match(await text(), /「MORBANE」の遊び方/);
    // And back to English.
    await Promise.all([page.waitForEvent('load'), page.click('#language')]);
    assert.equal(new URL(page.url()).searchParams.get('lang'), 'en');
    await h.settle(page, 0);
    await page.keyboard.press('Space');
    await h.settle(page, 1);
    assert.match(await text(), /How to play MORBANE/);
    assert.deepEqual(errors, []);
  });
});

test('taps on the screen, with touch emulation on, pass the opening, pick and roll a stone',
     async (t) => {
  // A tap stands for Space at the introduction and the title; on the board it picks the stone
  // under it and rolls it onto a lit square. The dialog is typed.
  const dialog = ['Digit4', 'Enter', 'Shift+KeyY', 'Digit1', 'Enter', 'Shift+KeyY', 'Digit2',
                  'Enter', 'Digit1', 'Enter', 'Shift+KeyY'];
  const middle = (x, y) => [115 + 30 * x, 155 + 30 * y];  // of square (x, y), in the picture
  const steps = [
    { name: 'title', taps: [[320, 200]], keys: [] },
    { name: 'board-size', taps: [[600, 380]], keys: [] },
    { name: 'start-position', taps: [], keys: dialog, masks: [CLOCK] },
    { name: 'picked', taps: [middle(3, 3)], keys: [], masks: [CLOCK] },
    { name: 'rolled', taps: [middle(5, 5)], keys: [], masks: [CLOCK] },
  ];
  const lines = [];
  for (const step of steps) {
    for (const [x, y] of step.taps) lines.push(`click ${x} ${y}`);
    for (const key of step.keys) lines.push(h.scriptLine(h.CHARACTER[key]));
    lines.push(`shot @${step.name}.png`);
  }
  const pictures = h.runHeadless([...lines, 'stop'], 'taps');

  const site = await h.openSite();
  t.after(() => site.close());
  const context = await site.browser.newContext({ viewport: { width: 1000, height: 700 },
                                                  hasTouch: true, isMobile: true });
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  await page.goto(site.url);
  await h.settle(page, 0);
  const screen = await page.evaluate(() => {
    const canvas = document.getElementById('screen');
    const box = canvas.getBoundingClientRect();
    return { left: box.left, top: box.top, width: box.width, height: box.height,
             touchAction: getComputedStyle(canvas).touchAction };
  });
  assert.equal(screen.touchAction, 'none');

  let typed = 0;
  for (const step of steps) {
    await t.test(step.name, async () => {
      for (const [x, y] of step.taps) {
        await page.touchscreen.tap(screen.left + (x + 0.5) * screen.width / h.WIDTH,
                                   screen.top + (y + 0.5) * screen.height / h.HEIGHT);
      }
      for (const key of step.keys) await page.keyboard.press(key);
      typed += step.taps.length + step.keys.length;
      await h.settle(page, typed);
      assert.equal(await page.evaluate(() => window.scrollY), 0, 'the page has scrolled');
      await expectSamePicture(page, path.join(pictures, `${step.name}.png`), step,
                              `taps-${step.name}`);
    });
  }
  assert.deepEqual(errors, []);
});
