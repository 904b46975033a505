// The comfort keys of the touch keypad that go beyond a key of the game, tapped with touch
// emulated: Hint hands the game "?", Keys lays the panel of the comfort keys over the screen
// until the next key, which does nothing else, and after the farewell of a stage Next stage
// starts a new stage of the same size and difficulty, straight into play.
'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const path = require('path');
const h = require('./harness');

const CLOCK = { x0: 400, y0: 336, x1: 527, y1: 367 };
// The screen's text without its NOW time, which goes on.
const textWithoutNow = (page) =>
  page.evaluate(() => window.morbaneText().replace(/NOW \d\d:\d\d:\d\d/, 'NOW'));

// Waits until the canvas does (or does not) show the headless picture, but for the clock.
async function untilCanvas(page, png, same) {
  const count = await h.untilPicture(page, png, { masks: [CLOCK], same });
  assert.equal(count === 0, same,
               `the canvas ${same ? 'never shows' : 'never leaves'} the picture (${count} differ)`);
}

async function touchPage(site) {
  const context = await site.browser.newContext({
    viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true,
  });
  return context.newPage();
}

test('Hint, Keys and Next stage work by taps', async (t) => {
  // Stage 1-4-1 once the hint's second is over: its lamps out, the red lamp on the stone to roll.
  const play = h.readPng(path.join(
    h.runHeadless([h.scriptLine('?'), 'idle 2000', 'shot @play.png', 'stop'], 'comforts-play',
                  ['--stage', '1-4-1']), 'play.png'));
  const site = await h.openSite();
  t.after(() => site.close());
  const page = await touchPage(site);
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  await page.goto(`${site.url}?stage=1-4-1`);
  await h.settle(page, 0);

  await t.test('Hint reaches the game as ?', async () => {
    assert.match(await page.getAttribute('#comforts button:text-is("Hint")', 'title'), /^Hint: /);
    await page.tap('#comforts button:text-is("Hint")');
    const s = await h.settle(page, 1);
    assert.equal(s.delivered, 1);
    await untilCanvas(page, play, true);
  });

  await t.test('Keys shows the panel until a key, which does nothing else', async () => {
    const text = await textWithoutNow(page);
    await page.tap('#comforts button:text-is("Keys")');
    await untilCanvas(page, play, false);
    await page.screenshot({ path: path.join(h.outputFolder('comforts'), 'keys-panel.png') });
    // Keypad 6 would move the red lamp: it only closes the panel.
    await page.tap('#keypad button[data-code="Numpad6"]');
    await untilCanvas(page, play, true);
    const s = await h.state(page);
    assert.equal(s.delivered, 1, 'the key that closed the panel reached the game');
    assert.equal(await textWithoutNow(page), text);
  });

  await t.test('Next stage after the farewell', async () => {
    assert.equal(await page.isDisabled('#comforts button[data-next]'), true);
    assert.equal(await page.isVisible('#next'), false);
    // Given up: H, a Space for each of the two rolls, Return; the farewell ends the run.
    for (const code of ['KeyH', 'Space', 'Space', 'Enter']) {
      await page.tap(`#keypad button[data-code="${code}"]`);
    }
    await page.waitForFunction(() => window.morbaneState && window.morbaneState.ended);
    assert.equal(await page.isVisible('#next'), true);
    assert.equal(await page.isDisabled('#comforts button[data-next]'), false);
    assert.equal(await page.isDisabled('#comforts button[data-panel]'), true);
    await Promise.all([page.waitForEvent('load'), page.tap('#comforts button[data-next]')]);
    const stage = new URL(page.url()).searchParams.get('stage');
    const [, number, size, difficulty] = /^(\d+)-(\d)-(\d)$/.exec(stage);
    assert.deepEqual([size, difficulty], ['4', '1']);
    assert.notEqual(number, '1');
    await h.settle(page, 0);
    const text = await page.evaluate(() => window.morbaneText());
    assert.match(text, new RegExp(`Stage M H\\n +${number}ｰ4ｰ1`));
    assert.match(text, /START/);
    const next = h.readPng(path.join(
      h.runHeadless(['shot @play.png', 'stop'], 'comforts-next', ['--stage', stage]), 'play.png'));
    await untilCanvas(page, next, true);
    assert.deepEqual(errors, []);
  });
});

test('The status line counts each roll at once, the finishing one too, in the game\'s Japanese',
     async (t) => {
  const site = await h.openSite();
  t.after(() => site.close());
  const page = await site.browser.newPage({ viewport: { width: 1280, height: 900 } });
  await page.goto(`${site.url}?stage=1-4-1`);
  await h.settle(page, 0);
  const status = () => page.textContent('#play-status');
  await page.waitForFunction(() => /^面 1ｰ4ｰ1 · 0 手 · 最短 2 · /.test(
    document.getElementById('play-status').textContent));
  // Stage 1-4-1's two rolls: onto (3, 3), pick, roll down and right; then pick (3, 4), roll
  // up and right, which completes the stage.
  let typed = 0;
  for (const key of ['ArrowRight', 'ArrowDown', 'Space', 'Numpad3']) {
    await page.keyboard.press(key);
    await h.settle(page, ++typed);
  }
  assert.match(await status(), /^面 1ｰ4ｰ1 · 1 手 · 最短 2 · /);
  for (const key of ['Numpad2', 'Space', 'Numpad9']) {
    await page.keyboard.press(key);
    await h.settle(page, ++typed);
  }
  // The flash goes on (the play report's mode 8), and the line already counts the roll that
  // completed the stage, as its result.
  const s = await h.state(page);
  assert.equal(s.mode, 8);
  assert.equal(s.rolls, 2);
  assert.match(await status(), /^2 手で完成 · 最短 2 · ヒント 0 · /);
  await page.keyboard.press('Enter');
  await h.settle(page, ++typed, { ended: true });
  assert.match(await status(), /^2 手で完成 · 最短 2 · ヒント 0 · /);
});
