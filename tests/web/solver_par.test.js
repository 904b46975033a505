// The par the page's own solver finds for a hard 8 x 8 stage: its scramble replay takes 32 rolls
// and the native solver, with the page's limits, soon finds 20 and proves nothing. The page's
// search, in its 32-bit WebAssembly, must not claim 32 as the proven par.
'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const h = require('./harness');

// "par 32" (proven) or "par ≤ 32" in the status line; null while it shows none.
const parOf = (status) => {
  const m = /\bpar (≤ )?(\d+)\b/.exec(status);
  return m ? { proven: !m[1], rolls: Number(m[2]) } : null;
};

test('the page\'s solver bounds stage 18094 of 8 x 8 at difficulty 4 as the native one does',
     async (t) => {
  const site = await h.openSite();
  t.after(() => site.close());
  const { page, errors } = await h.desktopPage(site);
  await page.goto(`${site.url}?stage=18094-8-4&lang=en`);
  await h.settle(page, 0);
  // The solver works while the game waits for a key: until it has found a shorter solution than
  // the replay's, or claims a proven par.
  await page.waitForFunction(() => {
    const m = /\bpar (≤ )?(\d+)\b/.exec(document.getElementById('play-status').textContent);
    return m !== null && (!m[1] || Number(m[2]) < 32);
  }, null, { timeout: 120000, polling: 50 });
  const status = await page.textContent('#play-status');
  const par = parOf(status);
  assert.ok(par, status);
  assert.ok(!(par.proven && par.rolls === 32), status);
  assert.ok(par.rolls <= 22, status);
  assert.deepEqual(errors, []);
});
