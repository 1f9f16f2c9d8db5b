// A small sequential test runner: test(name, fn) registers, run() runs them in order and
// prints "ok"/"not ok" lines and the closing "N passed, N failed" line. Also the browser
// and the palette the tests share.

import { accessSync, constants } from 'node:fs';
import path from 'node:path';
import { chromium } from 'playwright-core';

const tests = [];

export function test(name, fn) {
  tests.push({ name, fn });
}

// Resolves to the number of failed tests. CROSSING_TEST_ONLY=TEXT runs only the tests whose
// names contain TEXT.
export async function run() {
  let passed = 0;
  let failed = 0;
  const only = process.env.CROSSING_TEST_ONLY;
  for (const [i, { name, fn }] of tests.entries()) {
    if (only && !name.includes(only)) continue;
    const started = Date.now();
    try {
      await fn();
      passed += 1;
      console.log(`ok ${i + 1} - ${name} (${Date.now() - started} ms)`);
    } catch (error) {
      failed += 1;
      console.log(`not ok ${i + 1} - ${name}`);
      console.log(String(error && error.stack ? error.stack : error).replace(/^/gm, '#   '));
    }
  }
  console.log(`${passed} passed, ${failed} failed`);
  return failed;
}

// The sixteen-colour EGA/VGA palette as 0xRRGGBB, by palette index.
export const palette = [
  0x000000, 0x0000aa, 0x00aa00, 0x00aaaa, 0xaa0000, 0xaa00aa, 0xaa5500, 0xaaaaaa,
  0x555555, 0x5555ff, 0x55ff55, 0x55ffff, 0xff5555, 0xff55ff, 0xffff55, 0xffffff,
];

// CHROMIUM, or chromium on PATH.
function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const dir of (process.env.PATH || '').split(path.delimiter)) {
    for (const name of ['chromium', 'chromium-browser']) {
      const file = path.join(dir, name);
      try {
        accessSync(file, constants.X_OK);
        return file;
      } catch {}
    }
  }
  throw new Error('no chromium on PATH; set CHROMIUM');
}

// Headless, without the background connections a closed network refuses. Playwright adds
// --no-sandbox itself.
export function launchChromium() {
  return chromium.launch({
    executablePath: findChromium(),
    args: ['--disable-background-networking', '--disable-component-update', '--disable-sync',
           '--disable-quic', '--no-first-run'],
  });
}
