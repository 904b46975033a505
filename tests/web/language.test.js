// The page's language: the first visit follows the browser's language (English for an en-US
// browser, the game's own Japanese for a Japanese one), the language button's choice is kept for
// the next visit (so is F9's, the same switch by keyboard), and the address's ?lang= wins over
// both.
'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const h = require('./harness');

test('The first visit follows the browser, the button is kept, the address wins', async (t) => {
  const site = await h.openSite();
  t.after(() => site.close());
  const english = await site.browser.newContext({ locale: 'en-US' });
  const page = await english.newPage();
  await page.goto(site.url);
  await h.settle(page, 0);
  assert.equal(await page.textContent('#language'), '日本語', 'an en-US browser starts in English');

  // The button: a new run in Japanese, and the next visit without ?lang= is Japanese too.
  await Promise.all([page.waitForEvent('load'), page.click('#language')]);
  await h.settle(page, 0);
  assert.equal(await page.textContent('#language'), 'English');
  await page.goto(site.url);
  await h.settle(page, 0);
  assert.equal(await page.textContent('#language'), 'English', 'the choice is kept');

  // The address wins over what is kept.
  await page.goto(`${site.url}?lang=en`);
  await h.settle(page, 0);
  assert.equal(await page.textContent('#language'), '日本語');

  // A Japanese browser's first visit is the game's own Japanese.
  const japanese = await site.browser.newContext({ locale: 'ja-JP' });
  const other = await japanese.newPage();
  await other.goto(site.url);
  await h.settle(other, 0);
  assert.equal(await other.textContent('#language'), 'English');
});

test('F9 on the desktop page switches the language as the button does, and is kept', async (t) => {
  const site = await h.openSite();
  t.after(() => site.close());
  const { page, errors } = await h.desktopPage(site, '?stage=1-4-1');
  assert.equal(await page.textContent('#language'), 'English', 'the game\'s own Japanese first');
  await page.focus('#screen');
  await Promise.all([page.waitForEvent('load'), page.keyboard.press('F9')]);
  await h.settle(page, 0);
  assert.equal(await page.textContent('#language'), '日本語', 'F9 gave a run in English');
  assert.equal(await page.evaluate(() => localStorage.getItem('morbane.language')), 'en');
  // F9 again: back to Japanese.
  await page.focus('#screen');
  await Promise.all([page.waitForEvent('load'), page.keyboard.press('F9')]);
  await h.settle(page, 0);
  assert.equal(await page.textContent('#language'), 'English');
  assert.deepEqual(errors, []);
});
