// Measures the browser build: the page's file sizes (plain and gzip), frames per second of
// the live page in headless Chromium on the real clock at each speed with the panel and the
// probes on, the share of the page's main thread it keeps busy, and the deterministic mode's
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

let total = 0;
let totalGzip = 0;
for (const name of readdirSync(pageDir).sort()) {
  const bytes = readFileSync(path.join(pageDir, name));
  const gzip = gzipSync(bytes, { level: 9 }).length;
  total += bytes.length;
  totalGzip += gzip;
  console.log(`${name}: ${bytes.length} bytes, ${gzip} gzipped`);
}
console.log(`the page: ${total} bytes, ${totalGzip} gzipped`);

const { server, url } = await serve(pageDir);
const browser = await launchChromium();
try {
  const page = await browser.newPage({ viewport: { width: 1400, height: 900 } });
  await page.goto(`${url}?probes`);
  await page.waitForFunction(() => window.crossing.state === 'running');
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('Performance.enable');
  const busyMs = async () => {
    const { metrics } = await cdp.send('Performance.getMetrics');
    return metrics.find((m) => m.name === 'TaskDuration').value * 1000;
  };
  await page.waitForTimeout(1000);
  for (const speed of ['1', '2', '4', '8', '0.5']) {
    await page.locator(`input[name="speed"][value="${speed}"]`).check();
    await page.waitForTimeout(500);
    // Keep the inspector on the car nearest the middle.
    await page.evaluate(() => {
      const cars = window.crossing.view.cars.map((c, i) => [c, i]).filter(([c]) => c.eta === 0);
      cars.sort(([a], [b]) => Math.hypot(a.origoX - 320, a.origoY - 240) - Math.hypot(b.origoX - 320, b.origoY - 240));
      const box = document.getElementById('overlay').getBoundingClientRect();
      if (cars.length) {
        const [car] = cars[0];
        document.getElementById('overlay').dispatchEvent(new MouseEvent('click', {
          clientX: box.left + (car.origoX * box.width) / 640, clientY: box.top + (car.origoY * box.height) / 480 }));
      }
    });
    const sample = () => page.evaluate(() => [window.crossing.frames, performance.now(), window.crossing.view.programMs]);
    const [f0, t0, p0] = await sample();
    const b0 = await busyMs();
    await page.waitForTimeout(seconds * 1000);
    const [f1, t1, p1] = await sample();
    const b1 = await busyMs();
    console.log(`live page at ${speed}x, panel and probes on: ${((f1 - f0) / ((t1 - t0) / 1000)).toFixed(1)} frames per second, ` +
                `program time ${((p1 - p0) / (t1 - t0)).toFixed(3)}x page time, main thread busy ${((100 * (b1 - b0)) / (t1 - t0)).toFixed(0)} %`);
  }

  const frames = 20000;
  await page.goto(`${url}?seed=1&frames=${frames}`);
  await page.waitForFunction(() => window.crossing.state === 'ended', null, { timeout: 120_000 });
  const ms = await page.evaluate(() => window.crossing.runMs);
  console.log(`deterministic run: ${frames} frames in ${ms.toFixed(0)} ms, ${(frames / ms * 1000).toFixed(0)} frames per second`);
} finally {
  await browser.close();
  server.close();
}
