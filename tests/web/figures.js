// Figures of the page in headless Chromium: how long the game's counted pauses take in real time,
// and how much processor the browser uses while the game waits for a key.
'use strict';

const h = require('./harness');

const MEASURE_MS = 5000;

// Up to the start position of stage 1 on the 4-board at difficulty 1.
const TO_PLAY = ['Space', 'Digit4', 'Enter', 'Shift+KeyY', 'Digit1', 'Enter', 'Shift+KeyY',
                 'Digit2', 'Enter', 'Digit1', 'Enter', 'Shift+KeyY'];
// The worked example's two rolls, from the start position to the completion flash.
const TO_FLASH = ['ArrowRight', 'ArrowDown', 'Space', 'Numpad3', 'Numpad2', 'Space', 'PageUp'];

async function textAppears(page, pattern) {
  await page.waitForFunction((source) => new RegExp(source).test(window.morbaneText() || ''),
                             pattern.source, { polling: 5, timeout: 20000 });
  return Date.now();
}

// Processor time of each kind of browser process over MEASURE_MS of waiting.
async function processorUse(browser, label) {
  const before = new Map((await h.processTimes(browser)).map((p) => [p.id, p]));
  const start = Date.now();
  await new Promise((resolve) => setTimeout(resolve, MEASURE_MS));
  const after = await h.processTimes(browser);
  const wall = (Date.now() - start) / 1000;
  const parts = [];
  let renderers = 0;
  let busiest = 0;
  let all = 0;
  for (const p of after) {
    const used = p.cpuTime - (before.get(p.id)?.cpuTime ?? 0);
    all += used;
    if (p.type === 'renderer') {
      renderers += used;
      busiest = Math.max(busiest, used);
    }
    if (used > 0) parts.push(`${p.type} ${(used * 1000).toFixed(0)} ms`);
  }
  const share = (seconds) => `${(100 * seconds / wall).toFixed(2)} %`;
  console.log(`${label}: over ${wall.toFixed(1)} s the page's renderer used ` +
              `${(busiest * 1000).toFixed(0)} ms (${share(busiest)} of one core); all renderers ` +
              `${share(renderers)}, the whole browser ${share(all)} [${parts.join(', ') || 'nothing'}]`);
}

(async () => {
  const site = await h.openSite();
  try {
    const page = await site.browser.newPage({ viewport: { width: 1280, height: 900 } });
    await page.goto(site.url);
    await h.settle(page, 0);
    const introShown = Date.now();
    const titleShown = await textAppears(page, /MORBANE ver 1\.20/);
    const promptShown = await textAppears(page, /HIT SPACE KEY/);
    console.log(`introduction without a key: ${((titleShown - introShown) / 1000).toFixed(2)} s ` +
                '(2000 polls of 1.5 ms: 3.00 s)');
    console.log(`pause of the title: ${((promptShown - titleShown) / 1000).toFixed(2)} s ` +
                '(3000 counts of 0.5 ms: 1.50 s)');
    await h.settle(page, 0);
    await processorUse(site.browser, 'waiting at the title (a blocked wait for a key)');

    let typed = 0;
    for (const key of TO_PLAY) await page.keyboard.press(key);
    typed += TO_PLAY.length;
    await h.settle(page, typed);
    await processorUse(site.browser, 'waiting in play (the cursor mode polls the keyboard)');

    for (const key of TO_FLASH) await page.keyboard.press(key);
    typed += TO_FLASH.length;
    await h.settle(page, typed);
    await processorUse(site.browser, 'the completion flash (the lamps pulse until Return)');
  } finally {
    await site.close();
  }
})().catch((error) => {
  console.error(error);
  process.exit(1);
});
