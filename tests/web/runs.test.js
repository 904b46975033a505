// Runs that flow on the page: ?stage=N-S-D starts in play on that stage, a stage the dialog
// would not take is refused before anything starts (its note writing out the address's controls),
// and New run, during a run too, gives the introduction again.
'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const path = require('path');
const h = require('./harness');

// The START and NOW lines: the page's clock is the time of day, the headless driver's virtual.
const CLOCK = { x0: 400, y0: 336, x1: 527, y1: 367 };

test('?stage starts in play on the stage, and New run gives the introduction again', async (t) => {
  const pictures = h.runHeadless(['shot @play.png', 'stop'], 'stage', ['--stage', '2024-4-1']);
  const site = await h.openSite();
  t.after(() => site.close());
  const page = await site.browser.newPage({ viewport: { width: 1280, height: 900 } });
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));

  await t.test('in play on the stage', async () => {
    await page.goto(`${site.url}?stage=2024-4-1`);
    await h.settle(page, 0);
    const text = await page.evaluate(() => window.morbaneText());
    assert.match(text, /Stage M H\n +2024ｰ4ｰ1/);
    const rgba = await h.canvasPixels(page);
    const { count, first } = h.differences(rgba, h.readPng(path.join(pictures, 'play.png')),
                                           { masks: [CLOCK] });
    assert.equal(count, 0, `the play screen differs first at ${JSON.stringify(first)}`);
    assert.equal(await page.isVisible('#again'), true, 'no New run button during the run');
  });

  await t.test('New run during the run', async () => {
    await page.keyboard.press('ArrowRight');
    await h.settle(page, 1);
    await Promise.all([page.waitForEvent('load'), page.click('#again')]);
    await h.settle(page, 0);
    assert.match(await page.evaluate(() => window.morbaneText()), /V e l d m a r k/);
    assert.equal(new URL(page.url()).searchParams.get('stage'), null);
    assert.deepEqual(errors, []);
  });
});

test('a stage the dialog would not take is refused before anything starts', async (t) => {
  const site = await h.openSite();
  t.after(() => site.close());
  const page = await site.browser.newPage({ viewport: { width: 1280, height: 900 } });
  await page.goto(`${site.url}?stage=2024-5-1`);
  await page.waitForFunction(() => /cannot start/.test(document.getElementById('note').textContent));
  const note = await page.textContent('#note');
  assert.match(note, /--stage '2024-5-1': the board size must be 4, 6 or 8, not '5'/);
  assert.equal(await page.evaluate(() => window.morbaneText()).then((t) => t.trim()), '');
});

test("a refused stage's note writes out the address's controls of the writing direction", async (t) => {
  const site = await h.openSite();
  t.after(() => site.close());
  const page = await site.browser.newPage({ viewport: { width: 1280, height: 900 } });
  // A right-to-left override in the difficulty: shown as it is, it would turn the note around.
  await page.goto(`${site.url}?stage=2024-4-%E2%80%AE1`);
  await page.waitForFunction(() => /cannot start/.test(document.getElementById('note').textContent));
  const note = await page.textContent('#note');
  assert.match(note, /--stage '2024-4-\\u202E1'/);
  assert.doesNotMatch(note, /[\u061c\u200e\u200f\u202a-\u202e\u2066-\u2069]/);
});
