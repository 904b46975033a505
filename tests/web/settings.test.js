// The page's settings kept in the browser's localStorage: the clear view, switched by F3, is the
// view of the next visit, and the address's ?view= wins over what is kept for its visit alone.
'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const h = require('./harness');

// Loads `address` as the page's own links do, and waits until the game reads the keyboard.
async function open(page, address) {
  await Promise.all([page.waitForEvent('load'),
                     page.evaluate((address) => location.assign(address), address)]);
  await h.settle(page, 0);
}

const pressed = (page) => page.getAttribute('#comforts [data-code="F3"]', 'aria-pressed');
const kept = (page) => page.evaluate(() => localStorage.getItem('morbane.clear-view'));

test('the clear view stays for the next visit, and the address wins for its own', async (t) => {
  const site = await h.openSite();
  t.after(() => site.close());
  const { page, errors } = await h.desktopPage(site);
  const plain = `${site.url}?stage=1-4-3&lang=en`;
  await page.goto(plain);
  await h.settle(page, 0);
  assert.equal(await pressed(page), 'false');
  assert.equal(await kept(page), null, 'kept before the player chose');

  const cases = [
    // What is done on the page, what is kept then, and what the next visit to `address` starts
    // with.
    { name: 'F3 on', key: 'F3', kept: 'on', address: plain, next: 'true' },
    { name: '?view=plain wins over it', key: null, kept: 'on', address: `${plain}&view=plain`,
      next: 'false' },
    { name: 'and is not kept', key: null, kept: 'on', address: plain, next: 'true' },
    { name: 'F3 off', key: 'F3', kept: 'off', address: `${plain}&view=clear`, next: 'true' },
    { name: '?view=clear is not kept either', key: null, kept: 'off', address: plain,
      next: 'false' },
  ];
  for (const c of cases) {
    await t.test(c.name, async () => {
      if (c.key) {
        // F3 is the host's: the game never sees it, and the button tells the view.
        const before = await pressed(page);
        await page.keyboard.press(c.key);
        await page.waitForFunction((before) => document.querySelector(
          '#comforts [data-code="F3"]').getAttribute('aria-pressed') !== before, before);
      }
      assert.equal(await kept(page), c.kept);
      await open(page, c.address);
      assert.equal(await pressed(page), c.next);
    });
  }
  assert.deepEqual(errors, []);
});
