// The player's records on the page, kept in the browser's localStorage in the window's own text:
// two stages solved show on the Records button after a reload, with their best and the streak,
// and the farewell's status line tells the best; the same with the network cut; a text that
// cannot be read is set aside with its console line and play goes on; ?records=off writes
// nothing; two tabs that finish a stage each keep both.
'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { chromium } = require('playwright-core');
const h = require('./harness');
const { serve } = require('../../tools/serve-web');

const RECORDS = 'morbane.records';
// Stage 1-4-1 solved by its two rolls: onto (3, 3), pick, roll down and right; pick (3, 4), roll
// up and right; Return ends the completion flash.
const SOLVE_1_4_1 = ['ArrowRight', 'ArrowDown', 'Space', 'Numpad3', 'Numpad2', 'Space', 'Numpad9',
                     'Enter'];
// Stage 2024-4-1 solved by following its two hints: each puts the cursor on the stone to roll,
// which Space picks, and the blue lamp where it goes.
const SOLVE_2024_4_1 = ['?', 'Space', 'Numpad9', '?', 'Space', 'Numpad4',
                        'Enter'];

// Loads `address` in `page` as the page's own links and buttons do (a navigation that the
// browser's DevTools start is refused with the network cut, even where the service worker would
// answer it).
async function open(page, address) {
  if (page.url() === 'about:blank') {
    await page.goto(address);
  } else {
    await Promise.all([page.waitForEvent('load'),
                       page.evaluate((address) => location.assign(address), address)]);
  }
}

// Opens `address` on `page` and solves its stage with `keys` once the solver has proved the
// par (so that the stage counts at par), until the run has ended on the farewell.
async function solve(page, address, keys) {
  await open(page, address);
  await h.settle(page, 0);
  await page.waitForFunction(() => /\bpar 2\b/.test(
    document.getElementById('play-status').textContent));
  let typed = 0;
  for (const key of keys) {
    await page.keyboard.press(key);
    await h.settle(page, ++typed, { ended: typed === keys.length });
  }
}

// What the Records button shows, once the game has started.
async function recordsShown(page) {
  await page.waitForFunction(() => !document.getElementById('records').disabled);
  if (await page.getAttribute('#records', 'aria-pressed') !== 'true') await page.click('#records');
  assert.equal(await page.getAttribute('#records', 'aria-pressed'), 'true');
  return page.$$eval('#records-panel li', (items) => items.map((item) => item.textContent));
}

const stored = (page, key = RECORDS) => page.evaluate((key) => localStorage.getItem(key), key);

// The lines of two stages solved today, each once and at par, 1-4-1 without hints and 2024-4-1
// by its two.
function assertBothStages(lines) {
  assert.ok(lines.includes('All stages: 2 of 2 solved, 2 at par.'), lines.join('\n'));
  assert.ok(lines.includes('4 x 4, difficulty 1: 2 of 2 solved, 2 at par.'), lines.join('\n'));
  assert.ok(lines.includes('Streak: 1 day in a row; the longest 1 day.'), lines.join('\n'));
  assert.ok(lines.includes('Stage 1-4-1: best 2 rolls, 0 hints, at par; solved 1 of 1.'),
            lines.join('\n'));
  assert.ok(lines.includes('Stage 2024-4-1: best 2 rolls, 2 hints, at par; solved 1 of 1.'),
            lines.join('\n'));
}

test('two stages solved stay across a reload, with their best and the streak', async (t) => {
  const site = await h.openSite();
  t.after(() => site.close());
  const { page, errors } = await h.desktopPage(site);

  await t.test('each stage is kept as it ends', async () => {
    await solve(page, `${site.url}?stage=1-4-1&lang=en`, SOLVE_1_4_1);
    // No best before the first solve: the farewell tells none.
    assert.doesNotMatch(await page.textContent('#play-status'), /\bbest\b/);
    assert.match(await stored(page), /^morbane records 1\n/);
    assert.match(await stored(page), /\nstage 1 4 1 1 1 1 2 0 /);
    await solve(page, `${site.url}?stage=2024-4-1&lang=en`, SOLVE_2024_4_1);
    assert.match(await stored(page), /\nstage 2024 4 1 1 1 1 2 2 /);
  });

  await t.test('after a reload the Records button shows both', async () => {
    await page.reload();
    await h.settle(page, 0);
    assertBothStages(await recordsShown(page));
    // Pressed again, the panel goes.
    await page.click('#records');
    assert.equal(await page.isVisible('#records-panel'), false);
  });

  await t.test("the farewell's status line tells the best kept before the run", async () => {
    await solve(page, `${site.url}?stage=1-4-1&lang=en`, SOLVE_1_4_1);
    assert.match(await page.textContent('#play-status'), /^solved, 2 rolls · par 2 · .*\bbest 2\b/);
    const lines = await recordsShown(page);
    assert.ok(lines.includes('Stage 1-4-1: best 2 rolls, 0 hints, at par; solved 2 of 2.'),
              lines.join('\n'));
  });
  assert.deepEqual(errors, []);
});

test('with the network cut the records are kept and shown the same', async (t) => {
  const server = await serve(h.need('MORBANE_SITE'), 0);
  const url = `http://127.0.0.1:${server.address().port}/`;
  let served = true;
  const stop = async () => {
    if (!served) return;
    served = false;
    server.closeAllConnections();
    await new Promise((resolve) => server.close(resolve));
  };
  t.after(stop);
  // A profile of its own on disk, as a player's: the service worker keeps the page there.
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'morbane-profile-'));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: h.need('MORBANE_CHROMIUM'), locale: 'ja-JP',
    args: ['--headless', '--disable-gpu', '--no-first-run', '--disable-background-networking',
           '--disable-component-update', '--disable-sync'],
    viewport: { width: 1280, height: 900 },
  });
  t.after(async () => {
    await context.close();
    fs.rmSync(profile, { recursive: true, force: true });
  });
  const page = await context.newPage();
  await page.goto(`${url}?lang=en`);
  await h.settle(page, 0);
  // The worker controls the page once it has kept every file (it takes over after its install).
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null, null,
                             { timeout: 20000 });

  await context.setOffline(true);
  await stop();
  await solve(page, `${url}?stage=1-4-1&lang=en`, SOLVE_1_4_1);
  await solve(page, `${url}?stage=2024-4-1&lang=en`, SOLVE_2024_4_1);
  await page.reload();
  await h.settle(page, 0);
  assertBothStages(await recordsShown(page));
});

test('a kept text that cannot be read is set aside with its line, and play goes on', async (t) => {
  const site = await h.openSite();
  t.after(() => site.close());
  const page = await site.browser.newPage({ viewport: { width: 1280, height: 900 } });
  const lines = [];
  page.on('console', (message) => lines.push(message.text()));
  await page.goto(`${site.url}?lang=en`);
  await h.settle(page, 0);
  const cases = [
    { text: 'morbane records 1\nstage 1 5 1\n', aside: `${RECORDS}.bad` },
    // A second one goes beside the first, which stays.
    { text: 'not records at all', aside: `${RECORDS}.bad.2` },
  ];
  for (const { text, aside } of cases) {
    await t.test(aside, async () => {
      await page.evaluate(([key, text]) => localStorage.setItem(key, text), [RECORDS, text]);
      lines.length = 0;
      await page.goto(`${site.url}?stage=1-4-1&lang=en`);
      await h.settle(page, 0);
      const said = lines.filter((line) => /records/.test(line));
      assert.equal(said.length, 1, said.join('\n'));
      assert.match(said[0], new RegExp(
        `^morbane: the records kept in this browser cannot be read \\(.+\\); they are set aside ` +
        `as ${aside.replace(/\./g, '\\.')}, and play goes on without them$`));
      assert.equal(await stored(page, aside), text);
      assert.equal(await stored(page), null);
      await solve(page, `${site.url}?stage=1-4-1&lang=en`, SOLVE_1_4_1);
      assert.match(await stored(page), /^morbane records 1\n[^]*\nstage 1 4 1 1 1 1 2 0 /);
      assert.ok((await recordsShown(page)).includes(
        'Stage 1-4-1: best 2 rolls, 0 hints, at par; solved 1 of 1.'));
    });
  }
  assert.equal(await stored(page, `${RECORDS}.bad`), cases[0].text);
});

test('?records=off writes nothing and still counts the stage on the page', async (t) => {
  const site = await h.openSite();
  t.after(() => site.close());
  const page = await site.browser.newPage({ viewport: { width: 1280, height: 900 } });
  await solve(page, `${site.url}?stage=1-4-1&lang=en&records=off`, SOLVE_1_4_1);
  assert.deepEqual(await page.evaluate(() => Object.keys(localStorage).filter(
    (key) => key.startsWith('morbane.records'))), []);
  assert.ok((await recordsShown(page)).includes(
    'Stage 1-4-1: best 2 rolls, 0 hints, at par; solved 1 of 1.'));
  // A text that cannot be read is left as it is, not set aside.
  await page.evaluate((key) => localStorage.setItem(key, 'garbage'), RECORDS);
  await solve(page, `${site.url}?stage=1-4-1&lang=en&records=off`, SOLVE_1_4_1);
  assert.equal(await stored(page), 'garbage');
  assert.equal(await stored(page, `${RECORDS}.bad`), null);
});

test('two tabs that finish a stage each keep both', async (t) => {
  const site = await h.openSite();
  t.after(() => site.close());
  const context = await site.browser.newContext({ viewport: { width: 1280, height: 900 } });
  const [one, two] = [await context.newPage(), await context.newPage()];
  // Both read the records (none yet) before either has finished its stage.
  for (const [page, stage] of [[one, '1-4-1'], [two, '2024-4-1']]) {
    await page.goto(`${site.url}?stage=${stage}&lang=en`);
    await h.settle(page, 0);
  }
  const finish = async (page, keys) => {
    await page.bringToFront();
    await page.waitForFunction(() => /\bpar 2\b/.test(
      document.getElementById('play-status').textContent));
    let typed = 0;
    for (const key of keys) {
      await page.keyboard.press(key);
      await h.settle(page, ++typed, { ended: typed === keys.length });
    }
  };
  await finish(one, SOLVE_1_4_1);
  await finish(two, SOLVE_2024_4_1);
  const third = await context.newPage();
  await third.goto(`${site.url}?lang=en`);
  await h.settle(third, 0);
  assertBothStages(await recordsShown(third));
  // The first tab's Records button reads what is kept now, the other tab's stage too.
  assertBothStages(await recordsShown(one));
});
