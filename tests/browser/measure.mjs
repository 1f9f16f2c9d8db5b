// Measures the browser build: the page's file sizes (plain and gzip), frames per second of
// the live page in headless Chromium on the real clock, and the deterministic mode's
// unpaced frame rate. Prints; checks nothing.
//   node measure.mjs [SECONDS]     (after web/build.sh; CROSSING_PAGE, CHROMIUM as the test)
import { readdirSync, readFileSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { gzipSync } from 'node:zlib';

import { serve } from '../../web/server.mjs';
import { launchChromium } from './harness.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const pageDir = process.env.CROSSING_PAGE || path.resolve(here, '../../build-web/page');
const seconds = Number(process.argv[2] || 10);

for (const name of readdirSync(pageDir).sort()) {
  const bytes = readFileSync(path.join(pageDir, name));
  console.log(`${name}: ${bytes.length} bytes, ${gzipSync(bytes, { level: 9 }).length} gzipped`);
}

const { server, url } = await serve(pageDir);
const browser = await launchChromium();
try {
  const page = await browser.newPage();
  await page.goto(url);
  await page.waitForFunction(() => window.crossing.state === 'running');
  await page.waitForTimeout(1000);
  const sample = () => page.evaluate(() => [window.crossing.frames, performance.now()]);
  const [f0, t0] = await sample();
  await page.waitForTimeout(seconds * 1000);
  const [f1, t1] = await sample();
  console.log(`live page: ${((f1 - f0) / ((t1 - t0) / 1000)).toFixed(1)} frames per second over ${seconds} s`);

  const frames = 20000;
  await page.goto(`${url}?seed=1&frames=${frames}`);
  await page.waitForFunction(() => window.crossing.state === 'ended', null, { timeout: 120_000 });
  const ms = await page.evaluate(() => window.crossing.runMs);
  console.log(`deterministic run: ${frames} frames in ${ms.toFixed(0)} ms, ${(frames / ms * 1000).toFixed(0)} frames per second`);
} finally {
  await browser.close();
  server.close();
}
