// The stage of the day on the page: ten dates give the same stage and par as the native
// program's (morbane --day-stage), the Today button plays the day's stage of the page's date with
// the status line naming it, and after its farewell C shares its result as one line, through the
// share sheet where there is one and the clipboard where there is none.
'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const { execFileSync } = require('child_process');
const h = require('./harness');

// The dates of the native test too (tests/day_stage_test.cpp).
const DATES = ['2027-01-03', '2027-01-04', '2027-02-28', '2027-03-01', '2028-02-29',
               '2026-12-31', '2027-07-14', '2030-10-10', '2000-01-01', '2099-12-31'];

// "N-S-D par P" of `date`, as the native program gives it.
function nativeDayStage(date) {
  const line = execFileSync(h.need('MORBANE_HEADLESS'), ['--day-stage', date]).toString().trim();
  assert.ok(line.startsWith(`${date} `), line);
  return line.slice(date.length + 1);
}

const localDate = (page) => page.evaluate(() => {
  const now = new Date();
  const two = (n) => String(n).padStart(2, '0');
  return `${now.getFullYear()}-${two(now.getMonth() + 1)}-${two(now.getDate())}`;
});

test('the stage of the day is the native program\'s on every date', async (t) => {
  const site = await h.openSite();
  t.after(() => site.close());
  const { page, errors } = await h.desktopPage(site, '?stage=1-4-1&lang=en');
  for (const date of DATES) {
    // Called straight, as the page calls it while the game sleeps.
    const shown = await page.evaluate((d) => {
      const [year, month, day] = d.split('-').map(Number);
      return window.Module.UTF8ToString(window.Module._morbane_day_stage(year, month, day));
    }, date);
    const native = nativeDayStage(date);
    assert.equal(shown, native, date);
    const [, par] = /^\d+-[468]-[2-5] par (\d+)$/.exec(shown);
    assert.ok(Number(par) > 0, shown);
  }
  // A text that is no date has none.
  assert.equal(await page.evaluate(
    () => window.Module.UTF8ToString(window.Module._morbane_day_stage(2027, 2, 29))), '');
  assert.deepEqual(errors, []);
});

test('Today plays the day\'s stage, and C on its farewell shares its result', async (t) => {
  const site = await h.openSite();
  t.after(() => site.close());
  const { page, errors } = await h.desktopPage(site, '?stage=1-4-1&lang=en');
  const date = await localDate(page);
  const [stage, , par] = nativeDayStage(date).split(' ');
  const size = stage.split('-')[1];

  await t.test('the Today button: the day\'s stage straight into play, named by the status line',
               async () => {
    await Promise.all([page.waitForEvent('load'), page.click('#today')]);
    assert.equal(new URL(page.url()).searchParams.get('stage'), stage);
    assert.equal(new URL(page.url()).searchParams.get('lang'), 'en');
    await h.settle(page, 0);
    assert.match(await page.evaluate(() => window.morbaneText()), /START/);
    await page.waitForFunction(
      (d) => document.getElementById('play-status').textContent.includes(`today ${d}`), date);
    assert.equal(await page.isVisible('#share'), false);
  });

  await t.test('given up, its farewell shares the line: the share sheet, else the clipboard',
               async () => {
    // H, and Space for each roll of the replay (a scramble has at most 50), then Return.
    let typed = 0;
    await page.keyboard.press('Shift+KeyH');
    await h.settle(page, ++typed);
    for (let i = 0; i < 52; i++) {
      await page.keyboard.press('Space');
      await h.settle(page, ++typed);
    }
    await page.keyboard.press('Enter');
    const end = await h.settle(page, ++typed, { ended: true });
    assert.equal(end.status, 0);
    assert.equal(await page.isVisible('#share'), true);
    const line = `MORBANE ${date} · ${size} x ${size} · given up after 0 rolls (par ${par}) · 0 hints`;
    await page.evaluate(() => {
      window.shared = [];
      navigator.share = async (data) => { window.shared.push(data.text); };
    });
    await page.keyboard.press('KeyC');
    await page.waitForFunction(() => window.shared.length > 0);
    assert.deepEqual(await page.evaluate(() => window.shared), [line]);
    // Without a share sheet: the clipboard, by the Share button too.
    await page.evaluate(() => {
      window.copied = [];
      delete navigator.share;
      Object.defineProperty(Navigator.prototype, 'share', { value: undefined, configurable: true });
      Object.defineProperty(navigator, 'clipboard', {
        value: { writeText: async (text) => { window.copied.push(text); } },
        configurable: true,
      });
    });
    await page.click('#share');
    await page.waitForFunction(() => window.copied.length > 0);
    assert.deepEqual(await page.evaluate(() => window.copied), [line]);
    assert.deepEqual(errors, []);
  });
});
