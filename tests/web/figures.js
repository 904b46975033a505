// Figures of the page in headless Chromium: how long the game's counted pauses take in real time,
// and how much processor the page uses while the game waits for a key and during the completion
// flash, beside a bare page of the same canvas that does only what the picture needs (nothing at
// the title; the clock's rectangle recoloured each second in play; the same rectangles recoloured
// at the flash's pace), in a window of its own, measured at the same time.
'use strict';

const fs = require('fs');
const h = require('./harness');

// Long enough that the processor's time, where only the browser's count in steps of 10 ms tells
// it, tells 0.05 % of a core apart while the page waits.
const IDLE_MS = 20000;
// The first seconds of play, measured apart (see below).
const SETTLE_MS = 10000;
const BUSY_MS = 10000;

// Up to the start position of stage 1 on the 4-board at difficulty 1.
const TO_PLAY = ['Space', 'Digit4', 'Enter', 'Shift+KeyY', 'Digit1', 'Enter', 'Shift+KeyY',
                 'Digit2', 'Enter', 'Digit1', 'Enter', 'Shift+KeyY'];
// The worked example's two rolls, from the start position to the completion flash.
const TO_FLASH = ['ArrowRight', 'ArrowDown', 'Space', 'Numpad3', 'Numpad2', 'Space', 'PageUp'];

// When a text is on the canvas: the game's screen holds it and has been shown.
async function textAppears(page, pattern) {
  await page.waitForFunction((source) => {
    const s = window.morbaneState;
    return s !== null && s.shown === s.revision && new RegExp(source).test(window.morbaneText());
  }, pattern.source, { polling: 5, timeout: 20000 });
  return Date.now();
}

const share = (seconds, wall) => `${(100 * seconds / wall).toFixed(2)} %`;

// The processor seconds of process `id` as the kernel counts them, to the microsecond, where it
// tells (Linux's /proc/PID/task/*/sched); the browser's own count goes in steps of 10 ms, as coarse
// as a tenth of what the page uses while it waits. Null where the kernel does not tell.
function kernelSeconds(id) {
  let ms = 0;
  try {
    for (const task of fs.readdirSync(`/proc/${id}/task`)) {
      let text;
      try {
        text = fs.readFileSync(`/proc/${id}/task/${task}/sched`, 'utf8');
      } catch (error) {
        continue;  // a thread that has just ended
      }
      const runtime = /^se\.sum_exec_runtime\s*:\s*([0-9.]+)$/m.exec(text);
      if (!runtime) return null;
      ms += Number(runtime[1]);
    }
  } catch (error) {
    return null;
  }
  return ms / 1000;
}

// Processor time over `ms` of the renderers of each of `pages` (name: page; the browser has
// renderers of its own too, which are busy at times of their own), counted by the kernel where it
// tells, and of the whole browser. The pages are measured at the same time, so that what else the
// machine does weighs on each alike.
async function processorUse(browser, pages, label, ms) {
  const own = (ids) => new Map([...ids].map((id) => [id, kernelSeconds(id)]));
  const kernelBefore = Object.values(pages).map((page) => own(page.renderers));
  const before = new Map((await h.processTimes(browser)).map((p) => [p.id, p.cpuTime]));
  const start = Date.now();
  await new Promise((resolve) => setTimeout(resolve, ms));
  const after = await h.processTimes(browser);
  const kernelAfter = Object.values(pages).map((page) => own(page.renderers));
  const wall = (Date.now() - start) / 1000;
  const browserUsed = (id) => (after.find((p) => p.id === id)?.cpuTime ?? 0) - (before.get(id) ?? 0);
  let all = 0;
  for (const p of after) all += p.cpuTime - (before.get(p.id) ?? 0);
  const use = {};
  const parts = [];
  Object.keys(pages).forEach((name, i) => {
    let used = 0;
    for (const id of pages[name].renderers) {
      const was = kernelBefore[i].get(id);
      const is = kernelAfter[i].get(id);
      used += was !== null && is !== null ? is - was : browserUsed(id);
    }
    use[name] = { renderer: used / wall };
    parts.push(`${name} ${(used * 1000).toFixed(0)} ms (${share(used, wall)} of one core)`);
  });
  console.log(`${label}: over ${wall.toFixed(1)} s the renderers used ${parts.join(', ')}; the ` +
              `whole browser ${share(all, wall)}`);
  return use;
}

// Whether a renderer is one of the browser's own window (it draws the browser's own parts, and
// headless Chromium starts one with each new window), told by its command line.
function browsersOwn(id) {
  try {
    // (Chromium sets its processes' titles: the arguments are joined by spaces.)
    return fs.readFileSync(`/proc/${id}/cmdline`, 'utf8').split(/[\0 ]/).includes('--top-chrome-webui');
  } catch (error) {
    return false;
  }
}

// A new page, opened by `open`, and the renderers that came with it: of `browser`'s processes,
// those that were not there before, but the browser's own.
async function newPage(browser, viewport, open) {
  const known = new Set((await h.processTimes(browser)).map((p) => p.id));
  const page = await browser.newPage({ viewport });
  await open(page);
  page.renderers = new Set((await h.processTimes(browser))
    .filter((p) => p.type === 'renderer' && !known.has(p.id) && !browsersOwn(p.id))
    .map((p) => p.id));
  if (page.renderers.size === 0) throw new Error('no renderer of its own came with the page');
  return page;
}

// The box around `rects`, as x, y, w, h.
function boxOf(rects) {
  if (rects.length === 0) return [0, 0, 0, 0];
  const x = Math.min(...rects.map((r) => r[0]));
  const y = Math.min(...rects.map((r) => r[1]));
  return [x, y, Math.max(...rects.map((r) => r[0] + r[2])) - x,
          Math.max(...rects.map((r) => r[1] + r[3])) - y];
}

// What the game puts on the canvas: the rectangles of each of its pictures and their pace,
// watched for a while (and then no longer, so that the watching costs nothing).
async function watchPictures(page, ms) {
  return page.evaluate(async (ms) => {
    const page = Module.morbanePage;
    const present = page.present;
    const pictures = [];
    page.present = function (rgba, parts) {
      const rects = [];
      for (let i = 0; i + 3 < parts.length; i += 4) rects.push(Array.from(parts.subarray(i, i + 4)));
      pictures.push(rects);
      return present.apply(this, arguments);
    };
    await new Promise((resolve) => setTimeout(resolve, ms));
    page.present = present;
    return { pictures, interval: ms / Math.max(1, pictures.length) };  // [x, y, w, h] each
  }, ms);
}

// The bare page: the canvas of the game's page at the same place and size, holding a picture
// of the same size, and nothing else.
async function openBaseline(browser, viewport, canvas) {
  const page = await newPage(browser, viewport, (page) => page.setContent(`<!doctype html>
<html><body style="margin: 0; background: #202020">
<canvas id="screen" width="${canvas.held[0]}" height="${canvas.held[1]}" style="position: absolute;
  left: ${canvas.left}px; top: ${canvas.top}px; width: ${canvas.width}px; height: ${canvas.height}px;
  background: #000; image-rendering: auto"></canvas>
<script>
  const canvas = document.getElementById('screen');
  const context = canvas.getContext('2d', { alpha: false });
  context.fillStyle = '#bbbbdd';
  context.fillRect(0, 0, canvas.width, canvas.height);
  // The rectangles of the game's pictures, one picture's each time, recoloured at a pace, until
  // the next call.
  let timer = null;
  window.recolour = (pictures, interval) => {
    const scale = canvas.width / 640;
    let i = 0;
    clearInterval(timer);
    timer = setInterval(() => {
      const rects = pictures[i++ % pictures.length];
      context.fillStyle = i % 2 ? '#ffffcc' : '#555555';
      for (const [x, y, w, h] of rects) context.fillRect(x * scale, y * scale, w * scale, h * scale);
    }, interval);
  };
</script></body></html>`));
  // A new page's renderer is busy for a while after it starts; the game's was long settled.
  await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => resolve())));
  await new Promise((resolve) => setTimeout(resolve, 3000));
  return page;
}

function ratio(label, game, baseline, goal, floor = 0) {
  const times = game.renderer / Math.max(baseline.renderer, 1e-9);
  const met = times <= goal || game.renderer <= floor;
  console.log(`${label}: the page ${share(game.renderer, 1)} against the baseline's ` +
              `${share(baseline.renderer, 1)}: ${baseline.renderer > 0 ? times.toFixed(2) : '-'} ` +
              `times (goal ${goal}${floor ? ` or under ${share(floor, 1)}` : ''}: ` +
              `${met ? 'met' : 'not met'})`);
}

(async () => {
  const site = await h.openSite();
  try {
    const viewport = { width: 1280, height: 900 };
    const page = await newPage(site.browser, viewport, (page) => page.goto(site.url));
    await h.settle(page, 0);
    const introShown = Date.now();
    const titleShown = await textAppears(page, /MORBANE ver 1\.20/);
    const promptShown = await textAppears(page, /HIT SPACE KEY/);
    console.log(`introduction without a key: ${((titleShown - introShown) / 1000).toFixed(2)} s ` +
                '(2000 polls of 1.5 ms: 3.00 s)');
    console.log(`pause of the title: ${((promptShown - titleShown) / 1000).toFixed(2)} s ` +
                '(3000 counts of 0.5 ms: 1.50 s)');
    await h.settle(page, 0);
    const canvas = await page.evaluate(() => {
      const screen = document.getElementById('screen');
      const box = screen.getBoundingClientRect();
      return { held: [screen.width, screen.height], left: box.left, top: box.top, width: box.width,
               height: box.height };
    });
    // The baseline beside the game from now on, in a window of its own, measured at the same time.
    const bare = await openBaseline(site.browser, viewport, canvas);
    const pages = { 'the page': page, 'the baseline': bare };
    const recolour = async (watched) => {
      await bare.evaluate(({ pictures, interval }) => window.recolour(pictures, interval), watched);
      const first = watched.pictures[0] ?? [];
      return `the baseline recolours ${(1000 / watched.interval).toFixed(1)} pictures a second, ` +
             `the first of ${first.length} rectangles in ${boxOf(first).join(', ')}`;
    };

    const title = await processorUse(site.browser, pages,
      'waiting at the title (a blocked wait for a key; the baseline unchanged)', IDLE_MS);

    let typed = 0;
    for (const key of TO_PLAY) await page.keyboard.press(key);
    typed += TO_PLAY.length;
    await h.settle(page, typed);
    // What the game shows while it waits in play: the clock's rectangle, each second.
    const clock = await recolour(await watchPictures(page, 3000));
    // The browser compiles again, optimized, what has run often (the play's loops) in the first
    // seconds of play, once: told apart from the waiting after it.
    await processorUse(site.browser, pages,
      `the first seconds of play (the browser optimizes what play runs; ${clock})`, SETTLE_MS);
    const play = await processorUse(site.browser, pages,
      `waiting in play (the cursor mode polls the keyboard; ${clock})`, IDLE_MS);

    for (const key of TO_FLASH) await page.keyboard.press(key);
    typed += TO_FLASH.length;
    await h.settle(page, typed);
    const lamps = await recolour(await watchPictures(page, 2000));
    const flash = await processorUse(site.browser, pages,
      `the completion flash (the lamps pulse until Return; ${lamps})`, BUSY_MS);
    await bare.close();
    await page.close();

    const [game, baseline] = Object.keys(pages);
    ratio('waiting at the title', title[game], title[baseline], 1.5, 0.004);
    // In play the game shows the clock's second once a second: its baseline does the same.
    ratio('waiting in play, against the clock\'s rectangle each second', play[game], play[baseline],
          1.5, 0.004);
    ratio('waiting in play, against the canvas unchanged', play[game], title[baseline], 1.5, 0.004);
    ratio('the completion flash', flash[game], flash[baseline], 1.2);
  } finally {
    await site.close();
  }
})().catch((error) => {
  console.error(error);
  process.exit(1);
});
