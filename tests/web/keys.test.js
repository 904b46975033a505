// The desktop page's keys of the host's actions and its buttons by keyboard: N after the farewell
// plays the next stage and F2 starts a new run as their buttons do, F1 lays the panel of the
// comfort keys over the screen, Ctrl and Alt with them stay the browser's; Tab reaches every
// button, Space and Return press the one that has the focus without reaching the game, and the
// game's keys still reach it; a switch that is on looks pressed.
'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const path = require('path');
const h = require('./harness');

const CLOCK = { x0: 400, y0: 336, x1: 527, y1: 367 };
// Stage 1-4-1 solved: onto (3, 3), pick, roll down and right; pick (3, 4), roll up and right;
// Return ends the completion flash, and the farewell ends the run.
const SOLVE = ['ArrowRight', 'ArrowDown', 'Space', 'Numpad3', 'Numpad2', 'Space', 'Numpad9'];

// Each key's keydown as the page's own listeners saw it after the game's: whether it was taken.
// Kept by the page as long as it is not loaded again (so is `sameRun`).
const watchKeys = (page) => page.evaluate(() => {
  window.sameRun = true;
  window.keysSeen = [];
  window.addEventListener('keydown', (event) => {
    window.keysSeen.push({ key: event.key, taken: event.defaultPrevented });
  });
});
const lastKey = (page) => page.evaluate(() => window.keysSeen.at(-1));

async function solve(page, typed = 0) {
  for (const key of SOLVE) {
    await page.keyboard.press(key);
    await h.settle(page, ++typed);
  }
  await page.keyboard.press('Enter');
  return h.settle(page, ++typed, { ended: true });
}

test('on the desktop page N after the farewell plays the next stage and F2 starts a new run',
     async (t) => {
  const site = await h.openSite();
  t.after(() => site.close());
  const { page, errors } = await h.desktopPage(site, '?stage=1-4-1&lang=en');
  await watchKeys(page);

  await t.test('in play N is the game\'s key, and F2 is not held back by it', async () => {
    await page.keyboard.press('Shift+KeyN');
    const s = await h.settle(page, 1);
    assert.equal(s.delivered, 1);
    assert.equal(await page.evaluate(() => window.sameRun), true, 'N loaded the page in play');
  });

  await t.test('after the farewell Ctrl and Alt with N and F2 stay the browser\'s', async () => {
    // The N typed in play did nothing: the stage is solved as from its start.
    const end = await solve(page, 1);
    assert.equal(end.status, 0);
    assert.equal(await page.isVisible('#next'), true);
    for (const key of ['Alt+KeyN', 'Control+F2', 'Alt+F2']) {
      await page.keyboard.press(key);
      assert.deepEqual(await lastKey(page), { key: key.endsWith('N') ? 'n' : 'F2', taken: false },
                       key);
    }
    // F1 is the page's: the panel needs the game running, and the browser's help does not come.
    await page.keyboard.press('F1');
    assert.deepEqual(await lastKey(page), { key: 'F1', taken: true });
    assert.equal(await page.evaluate(() => window.sameRun), true, 'the page was loaded again');
  });

  await t.test('N: the next stage, straight into play, in the same language', async () => {
    await Promise.all([page.waitForEvent('load'), page.keyboard.press('KeyN')]);
    const address = new URL(page.url());
    assert.equal(address.searchParams.get('lang'), 'en');
    const [, number, size, difficulty] = /^(\d+)-(\d)-(\d)$/.exec(address.searchParams.get('stage'));
    assert.deepEqual([size, difficulty], ['4', '1']);
    assert.notEqual(number, '1');
    await h.settle(page, 0);
    const text = await page.evaluate(() => window.morbaneText());
    assert.match(text, new RegExp(`Stage S D\\n +${number}-4-1`));
    assert.match(text, /START/);
  });

  await t.test('F2 in play: a new run from the introduction, as New run gives', async () => {
    await watchKeys(page);
    await page.keyboard.press('ArrowRight');
    await h.settle(page, 1);
    await Promise.all([page.waitForEvent('load'), page.keyboard.press('F2')]);
    assert.equal(new URL(page.url()).searchParams.get('stage'), null);
    assert.equal(new URL(page.url()).searchParams.get('lang'), 'en');
    await h.settle(page, 0);
    assert.match(await page.evaluate(() => window.morbaneText()), /V e l d m a r k/);
  });

  await t.test('F2 after a STOP, where N plays nothing', async () => {
    await page.goto(`${site.url}?stage=1-4-1&lang=en`);
    await h.settle(page, 0);
    await watchKeys(page);
    await page.keyboard.press('Pause');
    await h.settle(page, 0, { ended: true });
    assert.equal(await page.isVisible('#next'), false);
    await page.keyboard.press('KeyN');
    assert.deepEqual(await lastKey(page), { key: 'n', taken: false });
    await Promise.all([page.waitForEvent('load'), page.keyboard.press('F2')]);
    await h.settle(page, 0);
    assert.match(await page.evaluate(() => window.morbaneText()), /V e l d m a r k/);
    assert.deepEqual(errors, []);
  });
});

test('F1 on the desktop page lays the panel of the comfort keys over the screen until a key',
     async (t) => {
  const play = h.readPng(path.join(
    h.runHeadless(['shot @play.png', 'stop'], 'keys-f1', ['--stage', '1-4-1']), 'play.png'));
  const site = await h.openSite();
  t.after(() => site.close());
  const { page, errors } = await h.desktopPage(site, '?stage=1-4-1');
  assert.equal(await h.untilPicture(page, play, { masks: [CLOCK] }), 0, 'not the play screen');
  await page.keyboard.press('F1');
  assert.notEqual(await h.untilPicture(page, play, { masks: [CLOCK], same: false }), 0,
                  'no panel over the screen');
  await page.screenshot({ path: path.join(h.outputFolder('keys'), 'f1-panel.png') });
  // The arrow would move the red lamp: it only closes the panel.
  await page.keyboard.press('ArrowRight');
  assert.equal(await h.untilPicture(page, play, { masks: [CLOCK] }), 0, 'the panel stays');
  const s = await h.state(page);
  assert.equal(s.delivered, 0, 'the key that closed the panel reached the game');
  assert.deepEqual(errors, []);
});

// The page's buttons that can be pressed now (shown and not disabled), and the elements that
// Tab reaches from the screen, once round.
const pressable = (page) => page.evaluate(() => [...document.querySelectorAll('button')]
  .filter((b) => !b.disabled && b.checkVisibility())
  .map((b) => b.id || `${b.parentElement.id}:${b.textContent}`));
async function tabRound(page) {
  await page.focus('#screen');
  const reached = [];
  for (let i = 0; i < 60; ++i) {
    await page.keyboard.press('Tab');
    const name = await page.evaluate(() => {
      const e = document.activeElement;
      if (e.id === 'screen') return 'screen';
      if (e.tagName === 'A') return `link:${e.getAttribute('href')}`;
      return e.tagName === 'BUTTON' ? e.id || `${e.parentElement.id}:${e.textContent}` : e.tagName;
    });
    if (name === 'screen') break;
    reached.push(name);
  }
  return reached;
}

// The link to the page's own source, in its licence line, is reached last.
const SOURCE = 'link:morbane-source.tar.xz';

test('Tab reaches every button of the page', async (t) => {
  const site = await h.openSite();
  t.after(() => site.close());

  await t.test('the desktop page, in play and after the farewell', async () => {
    const { page, errors } = await h.desktopPage(site, '?stage=1-4-1');
    assert.deepEqual(await pressable(page), ['stop', 'again', 'today', 'language', 'records']);
    assert.deepEqual((await tabRound(page)).filter((name) => name !== 'BODY'),
                     ['stop', 'again', 'today', 'language', 'records', SOURCE]);
    // Tabbing did not press anything, nor reach the game.
    assert.equal((await h.state(page)).typed, 0);
    await page.focus('#screen');
    await solve(page);
    assert.deepEqual(await pressable(page), ['again', 'next', 'today', 'language', 'records']);
    assert.deepEqual((await tabRound(page)).filter((name) => name !== 'BODY'),
                     ['again', 'next', 'today', 'language', 'records', SOURCE]);
    assert.deepEqual(errors, []);
    await page.close();
  });

  await t.test('a touch screen with a keyboard: the keypad and the comfort keys too', async () => {
    const context = await site.browser.newContext({
      viewport: { width: 390, height: 844 }, deviceScaleFactor: 2, isMobile: true, hasTouch: true,
    });
    const page = await context.newPage();
    await page.goto(`${site.url}?stage=1-4-1`);
    await h.settle(page, 0);
    const buttons = await pressable(page);
    assert.equal(buttons.length, 20 + 6 + 5, buttons.join(' '));
    assert.deepEqual((await tabRound(page)).filter((name) => name !== 'BODY'),
                     [...buttons, SOURCE]);
    await context.close();
  });
});

test('Space and Return press the button that has the focus, and the game\'s keys reach the game',
     async (t) => {
  const site = await h.openSite();
  t.after(() => site.close());
  for (const key of ['Space', 'Enter']) {
    await t.test(key, async () => {
      const { page, errors } = await h.desktopPage(site, '?stage=1-4-1');
      // Tab from the screen onto STOP.
      await page.focus('#screen');
      await page.keyboard.press('Tab');
      assert.equal(await page.evaluate(() => document.activeElement.id), 'stop');
      // The arrow goes to the game (the red lamp moves) and presses nothing.
      await page.keyboard.press('ArrowRight');
      let s = await h.settle(page, 1);
      assert.equal(s.stops, 0);
      assert.match(await page.evaluate(() => window.morbaneText()), /START/);
      assert.equal(await page.evaluate(() => document.activeElement.id), 'stop');
      // The key presses STOP, and the game never sees it.
      await page.keyboard.press(key);
      s = await h.settle(page, 1, { ended: true });
      assert.equal(s.stops, 1);
      assert.equal(s.delivered, 1);
      assert.deepEqual(errors, []);
      await page.close();
    });
  }
});

test('the Clear view button looks pressed while the clear view is on', async (t) => {
  const site = await h.openSite();
  t.after(() => site.close());
  const context = await site.browser.newContext({
    viewport: { width: 390, height: 844 }, deviceScaleFactor: 2, isMobile: true, hasTouch: true,
  });
  const page = await context.newPage();
  await page.goto(`${site.url}?stage=1-4-1`);
  await h.settle(page, 0);
  const look = () => page.evaluate(() => {
    const seen = (button) => {
      const s = getComputedStyle(button);
      return { pressed: button.getAttribute('aria-pressed'), colour: s.color,
               background: s.backgroundColor, border: s.borderTopColor, shadow: s.boxShadow };
    };
    return { clear: seen(document.querySelector('#comforts [data-code="F3"]')),
             other: seen(document.querySelector('#comforts [data-code="KeyU"]')) };
  });
  const off = await look();
  assert.equal(off.clear.pressed, 'false');
  assert.deepEqual({ ...off.clear, pressed: null }, { ...off.other, pressed: null },
                   'the switch looks pressed while it is off');
  await page.tap('#comforts [data-code="F3"]');
  await page.waitForFunction(() => document.querySelector('#comforts [data-code="F3"]')
    .getAttribute('aria-pressed') === 'true');
  const on = await look();
  for (const part of ['colour', 'background', 'border', 'shadow']) {
    assert.notEqual(on.clear[part], off.clear[part], `its ${part} is the same when on`);
  }
  await page.screenshot({ path: path.join(h.outputFolder('keys'), 'clear-view-pressed.png') });
  // F3 on a keyboard switches it back, and the button with it.
  await page.keyboard.press('F3');
  await page.waitForFunction(() => document.querySelector('#comforts [data-code="F3"]')
    .getAttribute('aria-pressed') === 'false');
  // A touch screen keeps the last button touched :active until the next touch, which the page's
  // heading takes (it does nothing); then the button's look is waited for.
  await page.tap('h1');
  await page.waitForFunction(() => {
    const s = getComputedStyle(document.querySelector('#comforts [data-code="F3"]'));
    return s.backgroundColor === getComputedStyle(
      document.querySelector('#comforts [data-code="KeyU"]')).backgroundColor;
  }, null, { timeout: 20000, polling: 50 });
  assert.deepEqual(await look(), off);
  await context.close();
});
