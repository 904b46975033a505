// N's ladder on the page: after a stage of the address (off the ladder) N plays the ladder's stage
// of the level the records keep, its level in the address and the status line; a ladder's stage
// given up leaves the level where it was.
'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const h = require('./harness');

// Gives the stage in play up (H, a Space for each roll of its replay and some to spare, Return)
// and waits for the farewell; `typed` keys were taken before.
async function giveUp(page, typed, spaces) {
  await page.keyboard.press('Shift+KeyH');
  await h.settle(page, ++typed);
  for (let i = 0; i < spaces; i++) {
    await page.keyboard.press('Space');
    await h.settle(page, ++typed);
  }
  await page.keyboard.press('Enter');
  return h.settle(page, ++typed, { ended: true });
}

async function pressN(page) {
  await Promise.all([page.waitForEvent('load'), page.keyboard.press('KeyN')]);
  await h.settle(page, 0);
  return new URL(page.url()).searchParams;
}

const statusText = (page) => page.evaluate(() => document.getElementById('play-status').textContent);

test('N on the page climbs the ladder the records keep', async (t) => {
  const site = await h.openSite();
  t.after(() => site.close());
  const { page, errors } = await h.desktopPage(site);

  await t.test('from a stage of the address, the ladder\'s stage of level 1', async () => {
    await page.goto(`${site.url}?stage=1-4-1&lang=en`);
    await h.settle(page, 0);
    assert.doesNotMatch(await statusText(page), /level/);
    assert.equal((await giveUp(page, 0, 2)).status, 0);
    const address = await pressN(page);
    assert.equal(address.get('level'), '1');
    assert.match(address.get('stage'), /^\d+-4-[12]$/);
    await page.waitForFunction(
      () => document.getElementById('play-status').textContent.includes('level 1'));
  });

  await t.test('a ladder\'s stage given up stays on its level', async () => {
    const before = new URL(page.url()).searchParams.get('stage');
    assert.equal((await giveUp(page, 0, 10)).status, 0);
    const address = await pressN(page);
    assert.equal(address.get('level'), '1');
    assert.notEqual(address.get('stage'), before);
    // Level 1 is the ladder's start: the records keep no line for it.
    assert.doesNotMatch(await page.evaluate(() => localStorage.getItem('morbane.records') || ''),
                        /^ladder /m);
  });

  await t.test('the level the records keep is the one N draws from', async () => {
    await page.evaluate(() => localStorage.setItem('morbane.records',
                                                   'morbane records 1\nladder 3\n'));
    await page.goto(`${site.url}?stage=1-4-1&lang=en`);
    await h.settle(page, 0);
    assert.equal((await giveUp(page, 0, 2)).status, 0);
    const address = await pressN(page);
    assert.equal(address.get('level'), '3');
    assert.match(address.get('stage'), /^\d+-4-[23]$/);
    await page.waitForFunction(
      () => document.getElementById('play-status').textContent.includes('level 3'));
    // New run leaves the ladder: the address keeps neither the stage nor the level.
    await Promise.all([page.waitForEvent('load'), page.keyboard.press('F2')]);
    assert.equal(new URL(page.url()).searchParams.get('level'), null);
    assert.deepEqual(errors, []);
  });
});
