// The browser build in headless Chromium: the live page on a fake clock (Playwright's
// clock: Date, timers and performance.now advance only when the test says), its failure
// path, and the deterministic modes compared with the native build.
//
//   node crossing.test.mjs
// Environment: CROSSING_PAGE (the built page, default build-web/page), CROSSING_NATIVE (the
// native reference build with crossing-record, polar-table and model-table, default
// build-web/native), CHROMIUM (the browser, default chromium on PATH). Writes pictures of
// mismatching frames to build-web/test-output/.

import { execFileSync } from 'node:child_process';
import {
  mkdirSync, mkdtempSync, rmSync, symlinkSync, unlinkSync, writeFileSync,
} from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

import { serve } from '../../web/server.mjs';
import { launchChromium, palette, run, test } from './harness.mjs';
import './report.test.mjs';
import { labTests } from './lab.test.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const top = path.resolve(here, '../..');
const pageDir = process.env.CROSSING_PAGE || path.join(top, 'build-web/page');
const nativeDir = process.env.CROSSING_NATIVE || path.join(top, 'build-web/native');
const outputDir = path.join(top, 'build-web/test-output');

const width = 640;
const height = 480;

// The live runs start at this second of the fake clock; the program seeds its random source
// from it.
const liveStart = 1_000_000_000;

function native(program, args) {
  return execFileSync(path.join(nativeDir, program), args, { encoding: 'utf8', maxBuffer: 1 << 24 });
}

// FNV-1a 64 over the palette indices, as the native frame hash.
function frameHash(indices) {
  let h = 0xcbf29ce484222325n;
  for (const p of indices) h = BigInt.asUintN(64, (h ^ BigInt(p)) * 0x100000001b3n);
  return h.toString(16).padStart(16, '0');
}

// The canvas as palette indices, row by row; throws on a colour outside the palette.
async function readScreen(page) {
  const text = await page.evaluate(([colours, w, h]) => {
    const index = new Map(colours.map((c, i) => [c, i.toString(16)]));
    const data = document.getElementById('screen').getContext('2d').getImageData(0, 0, w, h).data;
    let out = '';
    for (let i = 0; i < data.length; i += 4) {
      out += index.get((data[i] << 16) | (data[i + 1] << 8) | data[i + 2]) ?? 'x';
    }
    return out;
  }, [palette, width, height]);
  const bad = text.indexOf('x');
  if (bad >= 0) throw new Error(`pixel (${bad % width}, ${Math.floor(bad / width)}) is not a palette colour`);
  return Uint8Array.from(text, (c) => parseInt(c, 16));
}

const at = (screen, x, y) => screen[y * width + x];

// The checking model's lamps and signal cycle (tools/model), so that no table of them is kept
// here: lamps[axis][head][movement][lamp] is the top-left pixel [x, y] of a lamp (movements
// left, straight, right; lamps red, amber, green), aspects the three lamp colours by signal
// state, phases[n].groups the states [[axis 1 left, straight, right], [axis 2 ...]].
const model = JSON.parse(native('model-table', []));
const phase1 = model.phases[0].groups;
const phase2 = model.phases[1].groups;

// Every wrong lamp pixel, as text; empty when all 36 lamps show the phase.
function lampErrors(screen, phase) {
  const errors = [];
  model.lamps.forEach((heads, axis) => heads.forEach((head) => head.forEach((lamps, movement) => {
    const colours = model.aspects[phase[axis][movement]];
    lamps.forEach(([x0, y0], lamp) => {
      for (let y = y0; y < y0 + 3; ++y) {
        for (let x = x0; x < x0 + 3; ++x) {
          if (at(screen, x, y) !== colours[lamp]) errors.push(`(${x}, ${y}) is ${at(screen, x, y)}, not ${colours[lamp]}`);
        }
      }
    });
  })));
  return errors.slice(0, 5).join('; ');
}

// Where cars can be: both roads between their kerbs.
const onRoad = (x, y) => (x >= 235 && x <= 405) || (y >= 165 && y <= 315);
// The approach lanes, before the stop lines: from the west, north, east and south.
const approaches = [
  { x0: 0, x1: 234, y0: 216, y1: 314 },
  { x0: 236, x1: 348, y0: 0, y1: 164 },
  { x0: 406, x1: 639, y0: 166, y1: 264 },
  { x0: 292, x1: 404, y0: 316, y1: 479 },
];

function differing(screen, reference, area) {
  let count = 0;
  for (let y = area.y0; y <= area.y1; ++y)
    for (let x = area.x0; x <= area.x1; ++x) if (at(screen, x, y) !== at(reference, x, y)) ++count;
  return count;
}

let browser;
let site;

async function openPage(query, { fakeClock = false, viewport = { width: 1000, height: 700 } } = {}) {
  const context = await browser.newContext({ viewport });
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  if (fakeClock) {
    await page.clock.install({ time: liveStart * 1000 });
    await page.clock.pauseAt(liveStart * 1000 + 1);
  }
  await page.goto(site.url + query);
  await page.waitForFunction(() => window.crossing && window.crossing.state !== 'loading');
  return { page, errors, close: () => context.close() };
}

async function finished(page) {
  await page.waitForFunction(() => window.crossing.state === 'ended', null, { timeout: 60_000 });
  return page.evaluate(() => window.crossing);
}

function check(condition, message) {
  if (!condition) throw new Error(message);
}

// The screen before the first frame, road and phase 1's lamps: the deterministic mode's
// frame 0, checked against the native one.
async function roadPicture() {
  const { page, close } = await openPage('?seed=1&frames=0');
  await finished(page);
  const screen = await readScreen(page);
  await close();
  const expected = native('crossing-record', ['--seed', '1', '--frames', '0', '--hash']).trim();
  check(frameHash(screen) === expected, `frame 0 is ${frameHash(screen)}, natively ${expected}`);
  return screen;
}

test('the deterministic mode gives the native frame hash for each seed and frame count', async () => {
  const cases = [
    [1, 0], [1, 1], [1, 500], [2024, 1200], [12345, 3000], [65535, 2000], [65536, 2000],
    [1700000000, 6000], [4294967295, 1500], [29, 20000],
  ];
  const mismatches = [];
  for (const [seed, frames] of cases) {
    const expected = native('crossing-record', ['--seed', `${seed}`, '--frames', `${frames}`, '--hash']).trim();
    const { page, errors, close } = await openPage(`?seed=${seed}&frames=${frames}`);
    const result = await finished(page);
    const screenHash = frameHash(await readScreen(page));
    console.log(`#   seed ${seed}, ${frames} frames: native ${expected}, browser ${result.reports.hash}`);
    if (result.reports.hash !== expected || screenHash !== expected || errors.length) {
      mkdirSync(outputDir, { recursive: true });
      const name = path.join(outputDir, `seed-${seed}-frames-${frames}`);
      await page.locator('#screen').screenshot({ path: `${name}-browser.png` });
      native('crossing-record', ['--seed', `${seed}`, '--frames', `${frames}`, '--png', `${name}-native.png`]);
      mismatches.push(`seed ${seed} frames ${frames}: browser ${result.reports.hash} (canvas ${screenHash}), ` +
                      `native ${expected} ${errors.join(' ')}; pictures ${name}-*.png`);
    }
    await close();
  }
  check(mismatches.length === 0, mismatches.join('\n'));
});

test('calcX and calcY give the native values over the whole domain', async () => {
  const expected = native('polar-table', []).split('\n');
  const { page, close } = await openPage('?polar');
  const actual = (await finished(page)).reports.polar.split('\n');
  await close();
  check(expected.length === 3845 && actual.length === expected.length,
        `${actual.length} lines in the browser, ${expected.length} natively`);
  const differ = expected.filter((line, i) => line !== actual[i]).map((line, i) => `native ${line}, browser ${actual[i]}`);
  check(differ.length === 0, `${differ.length} values differ: ${differ.slice(0, 10).join('; ')}`);
});

test('the live page shows the road and phase 1, cars come in, the lamps change, a key ends it', async () => {
  const road = await roadPicture();
  const { page, errors, close } = await openPage('', { fakeClock: true });
  try {
    const first = await readScreen(page);
    check(lampErrors(first, phase1) === '', `phase 1 lamps: ${lampErrors(first, phase1)}`);
    let offRoad = 0;
    let onRoadSame = 0;
    let onRoadAll = 0;
    for (let y = 0; y < height; ++y) {
      for (let x = 0; x < width; ++x) {
        const same = at(first, x, y) === at(road, x, y);
        if (!onRoad(x, y)) offRoad += same ? 0 : 1;
        else {
          onRoadAll += 1;
          onRoadSame += same ? 1 : 0;
        }
      }
    }
    check(offRoad === 0, `${offRoad} pixels beside the road differ from the road picture`);
    check(onRoadSame > 0.95 * onRoadAll, `only ${onRoadSame} of ${onRoadAll} road pixels as drawn`);

    // Cars enter within a few seconds.
    let carPixels = 0;
    for (let ms = 0; ms < 5000 && carPixels < 100; ms += 250) {
      await page.clock.runFor(250);
      const screen = await readScreen(page);
      carPixels = approaches.reduce((sum, area) => sum + differing(screen, road, area), 0);
    }
    check(carPixels >= 100, `no car on the approach lanes after 5 s (${carPixels} pixels)`);

    // Phase 1 lasts until the clock reads its 10 s past start-up's reading, the whole second
    // liveStart.
    const phase1Ms = model.phases[0].seconds * 1000;
    const clockMs = () => page.evaluate(() => Date.now());
    await page.clock.runFor(liveStart * 1000 + phase1Ms - 1100 - (await clockMs()));
    const before = await readScreen(page);
    check(lampErrors(before, phase1) === '', `1.1 s before its end: ${lampErrors(before, phase1)}`);
    await page.clock.runFor(liveStart * 1000 + phase1Ms + 500 - (await clockMs()));
    const after = await readScreen(page);
    check(lampErrors(after, phase2) === '', `0.5 s into phase 2: ${lampErrors(after, phase2)}`);

    const framesBefore = await page.evaluate(() => window.crossing.frames);
    check(framesBefore > 800, `only ${framesBefore} frames in ${(phase1Ms + 500) / 1000} s`);
    await page.keyboard.press('Space');
    await page.clock.runFor(100);
    const ended = await page.evaluate(() => window.crossing);
    check(ended.state === 'ended' && ended.exitStatus === 0, `after the key: ${ended.state}, ${ended.exitStatus}`);
    check(/^The simulation has ended\.$/.test(await page.locator('#status').innerText()), 'no end message');
    check(await page.locator('#again').isVisible(), 'no way to start again');
    await page.clock.runFor(1000);
    check((await page.evaluate(() => window.crossing.frames)) === ended.frames, 'frames after the end');

    // Starting again is a fresh program: phase 1 on the road picture.
    await page.locator('#again').click();
    await page.waitForFunction(() => window.crossing.state === 'running');
    await page.clock.runFor(50);
    const again = await readScreen(page);
    check(lampErrors(again, phase1) === '', `after starting again: ${lampErrors(again, phase1)}`);
    check((await page.evaluate(() => window.crossing.frames)) > 0, 'no frames after starting again');
    check(errors.length === 0, errors.join('\n'));
  } finally {
    await close();
  }
});

test('without a canvas the page shows the console texts and ends on a key with status 1', async () => {
  const { page, errors, close } = await openPage('?canvas=none');
  try {
    await page.waitForFunction(() => window.crossing.console.endsWith('Paina jotain!'));
    check(await page.locator('#console').innerText() === 'Graffat ei toimi...\nGraphics hardware not detected\nPaina jotain!',
          `console: ${JSON.stringify(await page.locator('#console').innerText())}`);
    check(!(await page.locator('#screen').isVisible()), 'the canvas is shown');
    await page.waitForTimeout(200);
    check((await page.evaluate(() => window.crossing.state)) === 'running', 'did not wait for a key');
    await page.keyboard.press('Shift'); // a modifier alone is no key
    await page.waitForTimeout(200);
    check((await page.evaluate(() => window.crossing.state)) === 'running', 'a modifier ended the wait');
    await page.keyboard.press('x');
    const result = await finished(page);
    check(result.exitStatus === 1, `exit status ${result.exitStatus}`);
    check(await page.locator('#status').innerText() === 'The simulation has ended (exit status 1).', 'no end message');
    check(errors.length === 0, errors.join('\n'));
  } finally {
    await close();
  }
});

// A file that goes while it is asked for (a rebuild while serving), a FIFO, a folder and a
// link that leads out of the page folder: each answered, and the server keeps serving.
test('the page server answers for files that vanish or lie outside its folder and keeps serving', async () => {
  const dir = mkdtempSync(path.join(os.tmpdir(), 'crossing-server-'));
  const folder = path.join(dir, 'page');
  mkdirSync(folder);
  writeFileSync(path.join(folder, 'index.html'), 'index');
  writeFileSync(path.join(dir, 'secret.txt'), 'secret');
  symlinkSync('../secret.txt', path.join(folder, 'outside.html'));
  symlinkSync('index.html', path.join(folder, 'inside.html'));
  mkdirSync(path.join(folder, 'folder.html'));
  execFileSync('mkfifo', [path.join(folder, 'fifo.html')]);
  const { server, url } = await serve(folder);
  const flipping = path.join(folder, 'flip.html');
  const flip = setInterval(() => {
    try { writeFileSync(flipping, 'x'.repeat(100_000)); } catch {}
    try { unlinkSync(flipping); } catch {}
  }, 0);
  try {
    const statuses = new Set();
    for (let i = 0; i < 1500; ++i) {
      const r = await fetch(url + 'flip.html').catch(() => null);
      if (r) {
        statuses.add(r.status);
        await r.arrayBuffer().catch(() => {});
      }
    }
    check([...statuses].every((s) => s === 200 || s === 404), `statuses ${[...statuses]}`);
    const status = async (name) => (await fetch(url + name)).status;
    check(await status('outside.html') === 403, 'a link out of the folder is served');
    check(await status('inside.html') === 200, 'a link inside the folder is refused');
    check(await status('folder.html') === 404, 'a folder is not 404');
    check(await status('fifo.html') === 404, 'a FIFO is not 404');
    const index = await fetch(url);
    check(index.status === 200 && await index.text() === 'index', 'the server stopped serving');
  } finally {
    clearInterval(flip);
    server.close();
    rmSync(dir, { recursive: true, force: true });
  }
});
labTests({ openPage, finished, native, readScreen, frameHash, check, liveStart, model });

const { server, url } = await serve(pageDir);
site = { url };
browser = await launchChromium();
let failed = 1;
try {
  failed = await run();
} finally {
  await browser.close();
  server.close();
}
process.exit(failed ? 1 : 0);
