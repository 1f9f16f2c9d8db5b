// The recorder's HTML report in headless Chromium: opened from disk, it loads with no error,
// fetches nothing from outside its folder, every picture decodes at its stated size, and every
// table cell shows the summary's value. Registered with the browser test's runner (imported by
// crossing.test.mjs); run alone with `node report.test.mjs`.
//
// Environment: CROSSING_NATIVE (the native build with crossing-record, default
// build-web/native), CHROMIUM.

import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

import { launchChromium, run, test } from './harness.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const top = path.resolve(here, '../..');
const nativeDir = process.env.CROSSING_NATIVE || path.join(top, 'build-web/native');

function check(condition, message) {
  if (!condition) throw new Error(message);
}

// The value at a JSON pointer.
function at(document, pointer) {
  let value = document;
  for (const part of pointer.split('/').slice(1)) {
    const key = part.replace(/~1/g, '/').replace(/~0/g, '~');
    if (value === null || typeof value !== 'object' || !(key in value)) return undefined;
    value = value[key];
  }
  return value;
}

// How a summary value may be shown: the same string, a whole number as it is, a fraction
// rounded to the places shown, null as a dash.
function shows(text, value) {
  if (value === null) return text === '—';
  if (typeof value === 'string') return text === value;
  if (typeof value !== 'number') return false;
  if (Number.isInteger(value) && !text.includes('.')) return text === String(value);
  const places = text.includes('.') ? text.length - text.indexOf('.') - 1 : 0;
  return Math.abs(Number(text) - value) <= 0.5 * 10 ** -places + 1e-12;
}

test('the report opens from disk with no error, its pictures decode and its cells are the summary', async () => {
  const work = mkdtempSync(path.join(tmpdir(), 'crossing-report-'));
  const browser = await launchChromium();
  try {
    const folder = path.join(work, 'report');
    execFileSync(path.join(nativeDir, 'crossing-record'), [
      '--seed', '2', '--frames', '2400', '--report', folder, '--video', path.join(folder, 'run.webm'),
      '--gif', path.join(folder, 'run.gif'), '--gif-every', '20',
    ]);
    const summary = JSON.parse(readFileSync(path.join(folder, 'summary.json'), 'utf8'));

    const page = await browser.newPage({ viewport: { width: 1300, height: 900 } });
    const errors = [];
    const outside = [];
    page.on('console', (message) => { if (message.type() === 'error') errors.push(message.text()); });
    page.on('pageerror', (error) => errors.push(error.message));
    page.on('requestfailed', (request) => errors.push(`${request.url()}: ${request.failure()?.errorText}`));
    page.on('request', (request) => {
      if (!request.url().startsWith(pathToFileURL(folder).href + '/')) outside.push(request.url());
    });
    await page.goto(pathToFileURL(path.join(folder, 'index.html')).href, { waitUntil: 'load' });

    const images = await page.evaluate(() => Promise.all([...document.images].map(async (img) => {
      try { await img.decode(); } catch { return { src: img.getAttribute('src'), decoded: false }; }
      return {
        src: img.getAttribute('src'), decoded: true, width: img.naturalWidth, height: img.naturalHeight,
        statedWidth: Number(img.getAttribute('width')), statedHeight: Number(img.getAttribute('height')),
        screen: img.classList.contains('screen'),
      };
    })));
    check(images.length >= 2, `only ${images.length} images`);
    for (const image of images) {
      check(image.decoded, `${image.src} does not decode`);
      // Screens are shown at twice their size; pictures at theirs.
      const scale = image.screen ? 2 : 1;
      check(image.width * scale === image.statedWidth && image.height * scale === image.statedHeight,
            `${image.src} is ${image.width} x ${image.height}, stated ${image.statedWidth} x ${image.statedHeight}`);
    }
    const video = await page.evaluate(() => new Promise((resolve) => {
      const v = document.querySelector('video');
      if (!v) resolve('none');
      else if (v.readyState >= 1) resolve(`${v.videoWidth}x${v.videoHeight}`);
      else {
        v.onloadedmetadata = () => resolve(`${v.videoWidth}x${v.videoHeight}`);
        v.onerror = () => resolve(`error ${v.error && v.error.code}`);
      }
    }));
    check(video === '1280x960', `video: ${video}`);

    const cells = await page.evaluate(() => [...document.querySelectorAll('td[data-json]')].map((td) => ({
      pointer: td.dataset.json, value: td.dataset.value, text: td.textContent,
    })));
    check(cells.length >= 20, `only ${cells.length} cells`);
    for (const cell of cells) {
      const value = at(summary, cell.pointer);
      check(value !== undefined, `${cell.pointer} is not in the summary`);
      check(JSON.stringify(JSON.parse(cell.value)) === JSON.stringify(value),
            `${cell.pointer}: data-value ${cell.value}, summary ${JSON.stringify(value)}`);
      check(shows(cell.text, value), `${cell.pointer}: shows "${cell.text}", summary ${JSON.stringify(value)}`);
    }
    check(errors.length === 0, errors.join('\n'));
    check(outside.length === 0, `fetched from outside the folder: ${outside.join(', ')}`);
  } finally {
    await browser.close();
    rmSync(work, { recursive: true, force: true });
  }
});

if (process.argv[1] && import.meta.url === pathToFileURL(process.argv[1]).href) {
  process.exit((await run()) ? 1 : 0);
}
