// The clear view on the page: ?view=clear, F3 and the Clear view button of the comfort keys give
// the headless driver's --clear-view picture of the same keys, and switch back to its plain one.
'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const path = require('path');
const h = require('./harness');

// The START and NOW times are the page's time of day.
const CLOCK = { x0: 400, y0: 336, x1: 527, y1: 367 };

// On stage 1-4-3 the cursor goes onto the stone on (3, 3), which can roll nowhere, and picks it:
// the game shows no change, the clear view its mark.
const KEYS = ['ArrowRight', 'ArrowDown', 'Space'];

function headless(clear) {
  const lines = [...KEYS.map((key) => h.scriptLine(h.CHARACTER[key])), 'shot @picked.png', 'stop'];
  const dir = h.runHeadless(lines, clear ? 'clear-view' : 'plain-view',
                            ['--stage', '1-4-3', ...(clear ? ['--clear-view'] : [])]);
  return path.join(dir, 'picked.png');
}

// Waits until the canvas shows the headless picture `file` (a switch of the view changes the
// picture but not the screen model, so the page's state does not tell when it is shown).
async function comesToShow(page, file, label) {
  const png = h.readPng(file);
  let last = null;
  const deadline = Date.now() + 20000;
  do {
    const rgba = await h.canvasPixels(page);
    last = { rgba, ...h.differences(rgba, png, { masks: [CLOCK] }) };
    if (last.count === 0) return;
    await new Promise((resolve) => setTimeout(resolve, 50));
  } while (Date.now() < deadline);
  const kept = path.join(h.outputFolder('page'), `${label}.png`);
  h.keepPicture(last.rgba, kept);
  assert.fail(`${label}: ${last.count} pixels differ, first ${last.first}; the page's picture ` +
              `is ${kept}, the headless driver's ${file}`);
}

const pressed = (page) => page.evaluate(
  () => document.querySelector('#comforts [data-code="F3"]').getAttribute('aria-pressed'));

test('?view=clear, F3 and the Clear view button give the headless clear view', async (t) => {
  const plain = headless(false);
  const clear = headless(true);
  const site = await h.openSite();
  t.after(() => site.close());

  await t.test('?view=clear starts in it, and F3 leaves it', async () => {
    const page = await site.browser.newPage({ viewport: { width: 1280, height: 900 } });
    const errors = [];
    page.on('pageerror', (error) => errors.push(error.message));
    await page.goto(`${site.url}?stage=1-4-3&view=clear`);
    await h.settle(page, 0);
    for (const key of KEYS) await page.keyboard.press(key);
    await h.settle(page, KEYS.length);
    await comesToShow(page, clear, 'view-clear');
    assert.equal(await pressed(page), 'true');
    await page.keyboard.press('F3');
    await comesToShow(page, plain, 'view-clear-f3');
    assert.equal(await pressed(page), 'false');
    assert.ok(!page.url().includes('view=clear'), `the address keeps the view: ${page.url()}`);
    await page.keyboard.press('F3');
    await comesToShow(page, clear, 'view-clear-f3-f3');
    assert.ok(page.url().includes('view=clear'), `the address lost the view: ${page.url()}`);
    assert.deepEqual(errors, []);
    await page.close();
  });

  await t.test('the Clear view button on a touch screen switches it on and off', async () => {
    const context = await site.browser.newContext({ viewport: { width: 1000, height: 700 },
                                                    hasTouch: true, isMobile: true });
    const page = await context.newPage();
    const errors = [];
    page.on('pageerror', (error) => errors.push(error.message));
    await page.goto(`${site.url}?stage=1-4-3`);
    await h.settle(page, 0);
    for (const key of KEYS) await page.keyboard.press(key);
    await h.settle(page, KEYS.length);
    await comesToShow(page, plain, 'button-before');
    assert.equal(await pressed(page), 'false');
    const button = page.locator('#comforts [data-code="F3"]');
    assert.ok(await button.isVisible(), 'the button is not shown');
    assert.match(await button.getAttribute('title'), /clear view/i);
    await button.tap();
    await comesToShow(page, clear, 'button-on');
    assert.equal(await pressed(page), 'true');
    await button.tap();
    await comesToShow(page, plain, 'button-off');
    assert.equal(await pressed(page), 'false');
    // The game never saw the button: it took only the three keys.
    assert.equal((await h.state(page)).delivered, KEYS.length);
    assert.deepEqual(errors, []);
    await context.close();
  });
});
