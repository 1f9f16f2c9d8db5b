// The page's panel, overlay, inspector and run controls, against the native recorder's trace
// and on the fake clock. Registered by crossing.test.mjs, whose helpers it uses.

import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import { test } from './harness.mjs';

const stateNames = { '-1': 'red', 1: 'red and amber', 2: 'green', 3: 'amber' };
const sideNames = ['', 'west', 'south', 'east', 'north'];

// The legend's colours of a probe mark.
const markColours = { clear: [0, 0, 0], car: [0xff, 0x8c, 0x00], marking: [0x1e, 0x90, 0xff], lamp: [0xff, 0xd7, 0x00] };

// The recorder's trace of a run: per frame the clock, the groups, the lane counters and the
// cars, as numbers.
function readTrace(text) {
  const lines = text.trim().split('\n');
  const columns = lines[0].split(',');
  const col = Object.fromEntries(columns.map((name, i) => [name, i]));
  const frames = [];
  for (let i = 1; i < lines.length; i++) {
    const v = lines[i].split(',').map(Number);
    const f = v[col.frame];
    if (!frames[f]) {
      frames[f] = {
        clockMs: v[col.clock_ms],
        groups: ['west_to_north', 'west_to_east', 'west_to_south', 'south_to_west', 'south_to_north', 'south_to_east'].map((g) => v[col[g]]),
        queue: [0, 1, 2, 3].flatMap((s) => [v[col[`queue_${s}_0`]], v[col[`queue_${s}_1`]]]),
        cars: [],
      };
    }
    const car = {};
    for (const name of ['eta', 'dir1', 'dir2', 'vari', 'origoX', 'origoY', 'angle', 'stage', 'rad', 'moveAgain', 'sCounter', 'signal_r', 'signal_l']) {
      car[name] = v[col[name]];
    }
    frames[f].cars[v[col.car]] = car;
  }
  return frames;
}

// `model` is the checking model's table (model-table): phases, movements with their stop lines.
export function labTests({ openPage, finished, native, readScreen, frameHash, check, liveStart, model }) {
  // The groups as one list: west_to_north, west_to_east, west_to_south, south_to_west ...
  const phaseOf = (groups) => 1 + model.phases.findIndex((p) => p.groups.flat().every((v, i) => v === groups[i]));
  const movementOf = (car) => model.movements.find((m) => m.dir1 === car.dir1 && m.dir2 === car.dir2);

  async function overlayPixel(page, x, y) {
    return page.evaluate(([x, y]) => {
      const overlay = document.getElementById('overlay');
      const scale = overlay.width / 640;
      return [...overlay.getContext('2d').getImageData(Math.floor((x + 0.5) * scale), Math.floor((y + 0.5) * scale), 1, 1).data];
    }, [x, y]);
  }

  async function hover(page, x, y) {
    const box = await page.locator('#overlay').boundingBox();
    await page.mouse.move(box.x + ((x + 0.5) * box.width) / 640, box.y + ((y + 0.5) * box.height) / 480);
  }

  // The panel's delays and letters against the native summary's delay block: the numbers the
  // page holds, and the text it shows.
  async function checkDelays(page, view, summary, name) {
    const rows = ['west', 'south', 'east', 'north'].map((side) => [side, summary.delay.approaches[side]]);
    rows.push(['crossing', summary.delay.crossing]);
    const shown = await page.locator('#delays tbody tr').evaluateAll((trs) => trs.map((tr) => [...tr.children].map((c) => c.textContent)));
    rows.forEach(([side, wanted], i) => {
      const d = view.delays[i];
      const mean = Number.isFinite(d.meanSeconds) ? d.meanSeconds : null;
      check(d.trips === wanted.trips && mean === wanted.mean_s && d.los === wanted.los,
            `${name}, ${side}: ${d.trips} trips, ${mean} s, LOS ${d.los}; natively ${wanted.trips}, ${wanted.mean_s} s, ${wanted.los}`);
      check(wanted.los !== null || d.losReason === wanted.los_reason, `${name}, ${side}: no letter because "${d.losReason}", natively "${wanted.los_reason}"`);
      const text = [side, String(wanted.trips), wanted.mean_s === null ? '–' : `${wanted.mean_s.toFixed(1)} s`, wanted.los ?? '–'];
      check(shown[i].join('|') === text.join('|'), `${name}: the delay row shows ${shown[i]}, not ${text}`);
    });
    const note = await page.locator('#los-note').innerText();
    if (summary.delay.crossing.los === null) {
      check(note.includes(summary.delay.crossing.los_reason), `${name}: the note "${note}" does not give the reason`);
    }
  }

  test('a deterministic run of 130,000 frames (941 s): the delays and levels of service in the panel equal the native summary', async () => {
    const scratch = mkdtempSync(path.join(os.tmpdir(), 'crossing-lab-'));
    try {
      const [seed, frames] = [1, 130000];
      const summaryFile = path.join(scratch, 'summary.json');
      const expectedHash = native('crossing-record', ['--seed', `${seed}`, '--frames', `${frames}`, '--hash', '--summary', summaryFile]).trim();
      const summary = JSON.parse(readFileSync(summaryFile, 'utf8'));
      const { page, errors, close } = await openPage(`?seed=${seed}&frames=${frames}&probes`, { viewport: { width: 1400, height: 900 } });
      try {
        const result = await finished(page);
        check(result.reports.hash === expectedHash, `hash ${result.reports.hash}, natively ${expectedHash}`);
        check(summary.delay.crossing.los !== null, 'the native run has no letters');
        await checkDelays(page, result.view, summary, `seed ${seed}, ${frames} frames`);
        check(result.view.tripsDone === summary.trips_completed, `${result.view.tripsDone} trips, natively ${summary.trips_completed}`);
        check(errors.length === 0, errors.join('\n'));
      } finally {
        await close();
      }
    } finally {
      rmSync(scratch, { recursive: true, force: true });
    }
  });

  test('a deterministic run: the panel, the probes and the inspector show the native run, and the frame hash stays the native one', async () => {
    const scratch = mkdtempSync(path.join(os.tmpdir(), 'crossing-lab-'));
    try {
      // Frame 0 for the road picture, under the probes.
      const road = (await (async () => {
        const { page, close } = await openPage('?seed=1&frames=0');
        await finished(page);
        const screen = await readScreen(page);
        await close();
        return screen;
      })());
      const reasonsSeen = new Set();
      for (const [seed, frames] of [[1, 2000], [2024, 5000], [12345, 9000]]) {
        const name = `seed ${seed}, ${frames} frames`;
        const traceFile = path.join(scratch, `${seed}.csv`);
        const queuesFile = path.join(scratch, `${seed}-queues.csv`);
        const summaryFile = path.join(scratch, `${seed}-summary.json`);
        const expectedHash = native('crossing-record', ['--seed', `${seed}`, '--frames', `${frames}`, '--hash',
                                                        '--trace', traceFile, '--queues', queuesFile, '--summary', summaryFile]).trim();
        const trace = readTrace(readFileSync(traceFile, 'utf8'));
        const summary = JSON.parse(readFileSync(summaryFile, 'utf8'));
        // queued cars by second, lanes in the order west 0, west 1, south 0 ... north 1.
        const queueRows = readFileSync(queuesFile, 'utf8').trim().split('\n').slice(1).map((line) => line.split(','));
        const queuesBySecond = [];
        for (const [second, approach, lane, queued] of queueRows) {
          (queuesBySecond[Number(second)] ||= [])[2 * (sideNames.indexOf(approach) - 1) + Number(lane)] = Number(queued);
        }
        const last = trace[frames];
        const { page, errors, close } = await openPage(`?seed=${seed}&frames=${frames}&probes`, { viewport: { width: 1400, height: 900 } });
        try {
          const result = await finished(page);
          check(result.reports.hash === expectedHash, `${name}: hash ${result.reports.hash}, natively ${expectedHash}`);
          const view = result.view;
          check(view.frame === frames, `${name}: the view is of frame ${view.frame}`);
          view.cars.forEach((car, i) => {
            const wanted = last.cars[i];
            const differ = Object.keys(wanted).filter((k) => car[k === 'signal_r' ? 'signalR' : k === 'signal_l' ? 'signalL' : k] !== wanted[k]);
            check(differ.length === 0, `${name}: car ${i} differs in ${differ.join(', ')}`);
          });
          check(JSON.stringify(view.groups) === JSON.stringify(last.groups), `${name}: groups ${view.groups}, natively ${last.groups}`);
          check(JSON.stringify(view.laneCounters) === JSON.stringify(last.queue), `${name}: lane counters ${view.laneCounters}`);

          // The signal plan: every change of the groups in the last two cycles, when it showed.
          const changes = [];
          trace.forEach((f, k) => {
            if (k === 0 || f.groups.some((g, i) => g !== trace[k - 1].groups[i])) changes.push({ ms: f.clockMs, groups: f.groups });
          });
          const shown = view.history.slice(0, Math.min(view.historyCount, view.history.length));
          shown.sort((a, b) => a.ms - b.ms);
          const recent = (list) => list.filter((c) => c.ms > last.clockMs - 112000).map((c) => `${c.ms}:${c.groups}`).join(' ');
          check(recent(shown) === recent(changes), `${name}: signal plan ${recent(shown)}, natively ${recent(changes)}`);

          // The panel's text.
          const phase = phaseOf(last.groups);
          check(await page.locator('#phase').innerText() === String(phase), `${name}: phase ${await page.locator('#phase').innerText()}, not ${phase}`);
          const lampStates = await page.locator('#lamps li').evaluateAll((items) => items.map((li) => li.dataset.state));
          check(lampStates.join() === last.groups.map((g) => stateNames[g]).join(), `${name}: lamps ${lampStates}`);
          check(view.tripsDone === summary.trips_completed && await page.locator('#trips').innerText() === String(summary.trips_completed),
                `${name}: ${view.tripsDone} trips done, natively ${summary.trips_completed}`);
          await checkDelays(page, view, summary, name);
          // The queue charts: each lane's queue at each of the last seconds.
          const kept = Math.min(view.queueSeconds, view.queueHistory.length);
          check(view.queueSeconds === queuesBySecond.length, `${name}: ${view.queueSeconds} queue seconds, natively ${queuesBySecond.length}`);
          for (let second = view.queueSeconds - kept; second < view.queueSeconds; second++) {
            const shownQueues = view.queueHistory[second % view.queueHistory.length].queued;
            check(shownQueues.join() === queuesBySecond[second].join(), `${name}: queues at ${second} s ${shownQueues}, natively ${queuesBySecond[second]}`);
          }
          const onRoad = last.cars.filter((c) => c.eta === 0).length;
          check(await page.locator('#on-road').innerText() === String(onRoad), `${name}: on the road`);
          check(await page.locator('#waiting').innerText() === String(30 - onRoad), `${name}: waiting`);

          // Probe marks: black where the screen is black, otherwise the colour of what is there
          // (a car wherever the road picture is black).
          const screen = await readScreen(page);
          let held = 0;
          for (const [i, car] of view.cars.entries()) {
            if (car.eta !== 0 || !car.probeRead) continue;
            const [x, y] = [car.probeX, car.probeY];
            const under = road[y * 640 + x];
            const kind = screen[y * 640 + x] === 0 ? 'clear' : under === 0 ? 'car' : [7, 8, 15].includes(under) ? 'marking' : 'lamp';
            const pixel = await overlayPixel(page, x, y);
            check(markColours[kind].every((c, k) => c === pixel[k]) && pixel[3] === 255,
                  `${name}: car ${i}'s probe mark at (${x}, ${y}) is ${pixel}, not ${kind}`);
            held += kind === 'car' ? 1 : 0;
          }
          check(held > 0, `${name}: no car held by a car`);

          // The inspector: a car on the road, pointed at.
          const index = last.cars.findIndex((c) => c.eta === 0 && c.origoX > 20 && c.origoX < 620 && c.origoY > 20 && c.origoY < 460);
          const car = last.cars[index];
          await hover(page, car.origoX, car.origoY);
          await page.waitForFunction((i) => window.crossing.panel.inspected === i, index);
          const record = await page.locator('#record dt').evaluateAll((terms) =>
            Object.fromEntries(terms.map((dt) => [dt.textContent, dt.nextElementSibling.textContent])));
          const turn = { left: 'left turn', straight: 'straight on', right: 'right turn' }[movementOf(car).turn];
          const signal = car.signal_r ? 'right' : car.signal_l ? 'left' : 'none';
          const wanted = {
            Car: `${index}`,
            'Entry → exit': `${sideNames[car.dir1]} → ${sideNames[car.dir2]} (${turn})`,
            Countdown: '0 (on the road)',
            'Centre, heading': `(${car.origoX}, ${car.origoY}), ${car.angle}°`,
            moveAgain: `${car.moveAgain}`,
            'Turn signal': car.sCounter === -1 ? signal : `${signal}, ${car.sCounter > 75 ? 'lit' : 'dark'} (sCounter ${car.sCounter})`,
          };
          for (const [term, text] of Object.entries(wanted)) {
            check(record[term] === text, `${name}: car ${index}'s ${term} is "${record[term]}", not "${text}"`);
          }
          check(record.Stage.startsWith(`${car.stage} (`), `${name}: car ${index}'s stage is "${record.Stage}"`);

          // Why cars stand: one that stayed on its stop line at red or red and amber is held by
          // its signal; one that stayed put with its wait set anew (moveAgain 19) off its stop
          // line, by its probe.
          const before = trace[frames - 1];
          const stayed = (i) => ['origoX', 'origoY', 'angle', 'stage', 'rad'].every((k) => before.cars[i][k] === last.cars[i][k]) && before.cars[i].eta === 0;
          const onStopLine = (c) => movementOf(c).stop.every((v, k) => v === [c.origoX, c.origoY][k]);
          const groupOf = (c, groups) => groups[movementOf(c).group];
          const cases = [
            ['its signal', last.cars.findIndex((c, i) => stayed(i) && onStopLine(c) && groupOf(c, before.groups) < 2)],
            ['its probe', last.cars.findIndex((c, i) => stayed(i) && !onStopLine(c) && c.moveAgain === 19)],
          ];
          for (const [reason, i] of cases) {
            if (i < 0) continue;
            reasonsSeen.add(reason);
            await hover(page, last.cars[i].origoX, last.cars[i].origoY);
            await page.waitForFunction((i) => window.crossing.panel.inspected === i, i);
            const why = await page.locator('#record .why').innerText();
            check(why.startsWith(reason), `${name}: car ${i} stands because "${why}", not ${reason}`);
          }

          // The overlay is beside the screen, not on it.
          check(frameHash(await readScreen(page)) === expectedHash, `${name}: the screen changed under the overlay`);
          check(errors.length === 0, errors.join('\n'));
        } finally {
          await close();
        }
      }
      check(reasonsSeen.size === 2, `only ${[...reasonsSeen]} among the reasons cars stand`);
    } finally {
      rmSync(scratch, { recursive: true, force: true });
    }
  });

  // Runs the fake clock on to `ms` after the whole second the live run started at.
  async function runTo(page, ms) {
    const now = await page.evaluate(() => Date.now());
    await page.clock.runFor(liveStart * 1000 + ms - now);
  }
  const panelNow = (page) => page.evaluate(() => ({
    frames: window.crossing.frames, state: window.crossing.state, ...window.crossing.panel,
    programMs: window.crossing.view.programMs, phaseText: document.getElementById('phase').textContent,
    leftText: document.getElementById('left').textContent,
  }));

  test('the live run: phase and seconds left; pause stops frames and clock; a step is one frame; keys on the controls do not end it, a key on the screen does', async () => {
    const { page, errors, close } = await openPage('', { fakeClock: true, viewport: { width: 1400, height: 900 } });
    try {
      // Phases 1, 2 and 3 last 10, 2 and 2 s from the start-up second.
      for (const [ms, phase, left] of [[5000, 1, 5.0], [10500, 2, 1.5], [12600, 3, 1.4]]) {
        await runTo(page, ms);
        const p = await panelNow(page);
        check(p.phase === phase && Math.abs(p.secondsLeft - left) < 0.04 && p.phaseText === String(phase) && p.leftText === left.toFixed(1),
              `at ${ms} ms: phase ${p.phaseText}, ${p.leftText} s left (${p.secondsLeft}); expected phase ${phase}, ${left} s`);
      }

      // The delays follow the trips as they end; no letters before 900 s.
      const live = await page.evaluate(() => [window.crossing.view, document.getElementById('los-note').textContent]);
      check(live[0].tripsDone > 0 && live[0].delays[4].trips === live[0].tripsDone && live[0].delays[4].los === null,
            `after 12.6 s: ${live[0].tripsDone} trips done, the delays measured over ${live[0].delays[4].trips}`);
      check(live[1].startsWith('No letters: run shorter than 900 s'), `the note says "${live[1]}"`);

      // Pause by pointer: frames and program time stand still for 3 s of page time.
      await page.locator('#pause').click();
      await page.clock.runFor(100);
      const paused = await panelNow(page);
      await page.clock.runFor(3000);
      const still = await panelNow(page);
      check(still.frames === paused.frames && still.frame === paused.frame && still.programMs === paused.programMs && still.leftText === paused.leftText,
            `paused: ${paused.frames} then ${still.frames} frames, program time ${paused.programMs} then ${still.programMs}`);
      check(Math.abs(paused.programMs - 12600) < 40, `paused at program time ${paused.programMs}, the page said 12600`);
      check(await page.locator('#pause').innerText() === 'Resume', 'the pause button does not offer to resume');

      // One step, one frame; the clock runs for that frame only.
      for (let k = 1; k <= 2; k++) {
        await page.locator('#step').click();
        await page.clock.runFor(500);
        const stepped = await panelNow(page);
        check(stepped.frames === paused.frames + k && stepped.frame === paused.frame + k,
              `step ${k}: ${stepped.frames - paused.frames} frames painted, view ${stepped.frame - paused.frame} frames on`);
        check(stepped.programMs - paused.programMs < 16 * k, `step ${k}: the clock ran ${stepped.programMs - paused.programMs} ms`);
      }

      // Resume by keyboard. Program time now lags page time by the 4.1 s paused (less the two
      // steps' frames), and phase 3 ends that much later in page time.
      await page.locator('#pause').focus();
      await page.keyboard.press('Space');
      await page.clock.runFor(100);
      const resumed = await panelNow(page);
      check(resumed.frames > paused.frames + 2, 'Space on the pause button did not resume the run');
      const lag = (await page.evaluate(() => Date.now())) - liveStart * 1000 - resumed.programMs;
      check(lag > 4050 && lag < 4110, `program time lags page time by ${lag} ms after 4.1 s paused`);
      await runTo(page, 14000 + lag - 150);
      check((await panelNow(page)).phase === 3, 'phase 3 ended before its 2 s of program time');
      await runTo(page, 14000 + lag + 150);
      check((await panelNow(page)).phase === 4, 'phase 3 did not end after its 2 s of program time');

      // The speed by keyboard, the probes by keyboard: the run goes on.
      await page.locator('input[name="speed"][value="1"]').focus();
      await page.keyboard.press('ArrowRight');
      check(await page.locator('input[name="speed"][value="2"]').isChecked(), 'ArrowRight did not choose 2×');
      await page.locator('#probes').focus();
      await page.keyboard.press('Space');
      await page.keyboard.press('x');
      await page.clock.runFor(200);
      check((await panelNow(page)).state === 'running', 'a key on the panel ended the run');
      check(await page.locator('#probes').isChecked(), 'Space did not turn the probes on');

      // Paused again, a key on the screen ends the run.
      await page.locator('#pause').click();
      await page.clock.runFor(100);
      await page.locator('#overlay').click({ position: { x: 5, y: 5 } });
      await page.keyboard.press('q');
      await page.clock.runFor(200);
      const ended = await page.evaluate(() => window.crossing);
      check(ended.state === 'ended' && ended.exitStatus === 0, `a key on the screen: ${ended.state}, ${ended.exitStatus}`);
      check(errors.length === 0, errors.join('\n'));
    } finally {
      await close();
    }
  });

  test('speed: ½×, 2× and 8× run that many times the frames of 1× in the same page time', async () => {
    const framesIn = async (speed, ms) => {
      const { page, close } = await openPage('', { fakeClock: true });
      try {
        await page.locator(`input[name="speed"][value="${speed}"]`).check();
        const start = await page.evaluate(() => window.crossing.frames);
        await page.clock.runFor(ms);
        return (await page.evaluate(() => window.crossing.frames)) - start;
      } finally {
        await close();
      }
    };
    const base = await framesIn(1, 2000);
    check(base > 150, `only ${base} frames in 2 s at 1×`);
    for (const speed of [0.5, 2, 8]) {
      const frames = await framesIn(speed, 2000 / speed);
      check(Math.abs(frames - base) <= 0.02 * base, `${speed}×: ${frames} frames in ${2000 / speed} ms, 1×: ${base} in 2000 ms`);
    }
  });
}
