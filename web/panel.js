// The panel beside the screen and the car inspector under it, drawn from the module's view of
// the run (page_view.h, read through Module.readView()).

// The signal groups in the view's order, with what each governs.
export const groups = [
  { name: 'west_to_north', short: 'W/E left', governs: 'left turns, west & east' },
  { name: 'west_to_east', short: 'W/E ahead', governs: 'straight on, west & east' },
  { name: 'west_to_south', short: 'W/E right', governs: 'right turns, west & east' },
  { name: 'south_to_west', short: 'S/N left', governs: 'left turns, south & north' },
  { name: 'south_to_north', short: 'S/N ahead', governs: 'straight on, south & north' },
  { name: 'south_to_east', short: 'S/N right', governs: 'right turns, south & north' },
];

export const sides = ['', 'west', 'south', 'east', 'north'];
const turns = ['left turn', 'straight on', 'right turn'];
const stages = ['', 'approach', 'first arc', 'exit run', 'diagonal', 'second arc'];
const stateNames = { '-1': 'red', 1: 'red and amber', 2: 'green', 3: 'amber' };
const holderNames = ['black: clear', 'a car', 'a marking', 'a lamp'];

// Lamp colours on the page (the screen's lit lamp colours).
export const lampRed = '#ff5555';
export const lampAmber = '#ffff55';
export const lampGreen = '#55ff55';

// Canvas pixels per CSS pixel, so that the page's drawings stay sharp.
function sharpen(canvas, cssWidth, cssHeight) {
  const ratio = window.devicePixelRatio || 1;
  const width = Math.round(cssWidth * ratio);
  const height = Math.round(cssHeight * ratio);
  if (canvas.width !== width || canvas.height !== height) {
    canvas.width = width;
    canvas.height = height;
  }
  const context = canvas.getContext('2d');
  context.setTransform(ratio, 0, 0, ratio, 0, 0);
  return context;
}

// Changing the page only where a value changed keeps the browser's layout work small.
function setText(node, text) {
  const value = String(text);
  if (node.textContent !== value) node.textContent = value;
}

function setClass(node, className) {
  if (node.className !== className) node.className = className;
}

function element(tag, className, text) {
  const e = document.createElement(tag);
  if (className) e.className = className;
  if (text !== undefined) e.textContent = text;
  return e;
}

// The last `count` entries of a ring of `size`, oldest first.
function ringEntries(ring, total) {
  const n = Math.min(total, ring.length);
  const out = [];
  for (let k = total - n; k < total; k++) out.push(ring[k % ring.length]);
  return out;
}

export const cycleMs = 56000;
const planMs = 2 * cycleMs;
// The strip's size in CSS pixels: group names, then the two cycles.
const planWidth = 320;
const planHeight = 92;
const planLabels = 64;
const planPlot = planWidth - planLabels - 4;

export class Panel {
  constructor() {
    this.phase = document.getElementById('phase');
    this.left = document.getElementById('left');
    this.onRoad = document.getElementById('on-road');
    this.standing = document.getElementById('standing');
    this.waiting = document.getElementById('waiting');
    this.trips = document.getElementById('trips');
    this.losNote = document.getElementById('los-note');
    // Approaches west, south, east, north, then the whole crossing: the view's delays order.
    this.delayRows = ['west', 'south', 'east', 'north', 'crossing'].map((name) => {
      const tr = element('tr');
      const cells = [element('th', '', name), element('td'), element('td'), element('td', 'los')];
      cells[0].scope = 'row';
      tr.append(...cells);
      document.querySelector('#delays tbody').append(tr);
      return { trips: cells[1], delay: cells[2], los: cells[3] };
    });
    // Approaches in the view's lane order: west, south, east, north.
    this.queueCharts = [1, 2, 3, 4].map((side) => {
      const cell = element('div');
      const label = element('div', 'label');
      const canvas = element('canvas');
      cell.append(label, canvas);
      document.getElementById('queue-charts').append(cell);
      return { side, label, canvas };
    });
    this.strip = document.getElementById('plan-strip');
    this.record = document.getElementById('record');
    this.hint = document.getElementById('inspector-hint');
    this.rows = [];
    this.swatch = element('span', 'swatch');
    this.lamps = groups.map((group) => {
      const item = element('li');
      const head = element('span', 'head');
      const lights = [element('i'), element('i'), element('i')];
      lights.forEach((light) => head.append(light));
      item.append(head, element('code', '', group.name), element('span', 'governs', group.governs));
      item.title = group.governs;
      document.getElementById('lamps').append(item);
      return { item, lights };
    });
  }

  show(view) {
    // Seconds left: the phase's time is up at phaseEndMs; the change comes with the next
    // frame's signal poll.
    const left = Math.max(0, (view.phaseEndMs - view.programMs) / 1000);
    this.shown = { frame: view.frame, phase: view.phase, secondsLeft: left };
    setText(this.phase, view.phase || '–');
    setText(this.left, left.toFixed(1));
    view.groups.forEach((state, i) => {
      const lamp = this.lamps[i];
      if (lamp.state === state) return;
      lamp.state = state;
      const [red, amber, green] = lamp.lights;
      setClass(red, state === -1 || state === 1 ? 'red' : '');
      setClass(amber, state === 1 || state === 3 ? 'amber' : '');
      setClass(green, state === 2 ? 'green' : '');
      lamp.item.dataset.state = stateNames[state] || String(state);
      lamp.item.setAttribute('aria-label', `${groups[i].name} ${stateNames[state] || state}: ${groups[i].governs}`);
    });
    setText(this.onRoad, view.onRoad);
    setText(this.standing, view.standing);
    setText(this.waiting, view.waiting);
    setText(this.trips, view.tripsDone);
    this.queueCharts.forEach((chart) => {
      const [left, right] = [view.queued[2 * chart.side - 2], view.queued[2 * chart.side - 1]];
      setText(chart.label, `${sides[chart.side]}: ${left} + ${right} standing`);
    });
    this.showDelays(view);
    const queueStamp = `${view.queueSeconds} ${window.devicePixelRatio}`;
    if (queueStamp !== this.queueStamp) {
      this.queueStamp = queueStamp;
      this.drawQueues(view);
    }
    // The strip moves by one pixel every 112 s / 250 px; drawn again only then or on a change.
    const stamp = `${Math.floor(view.programMs / (planMs / planPlot))} ${view.historyCount} ${window.devicePixelRatio}`;
    if (stamp !== this.planStamp) {
      this.planStamp = stamp;
      this.drawPlan(view);
    }
  }

  // Six rows, one a group, from two cycles ago to now (the right edge).
  drawPlan(view) {
    const width = planWidth;
    const height = planHeight;
    const labels = planLabels;
    const plot = planPlot;
    const rowHeight = 11;
    const top = 2;
    const c = sharpen(this.strip, width, height);
    c.clearRect(0, 0, width, height);
    const now = view.programMs;
    const from = now - planMs;
    const x = (ms) => Math.round(labels + ((ms - from) / planMs) * plot);
    c.font = '10px monospace';
    c.textBaseline = 'middle';
    const changes = ringEntries(view.history, view.historyCount);
    groups.forEach((group, g) => {
      const y = top + g * (rowHeight + 2);
      c.fillStyle = '#888';
      c.fillText(group.short, 0, y + rowHeight / 2);
      c.fillStyle = '#181818';
      c.fillRect(labels, y, plot, rowHeight);
      changes.forEach((change, k) => {
        const end = k + 1 < changes.length ? changes[k + 1].ms : now;
        if (end <= from) return;
        const x0 = x(Math.max(change.ms, from));
        const x1 = x(Math.min(end, now));
        const state = change.groups[g];
        if (state === 1) {
          c.fillStyle = lampRed;
          c.fillRect(x0, y, x1 - x0, rowHeight / 2);
          c.fillStyle = lampAmber;
          c.fillRect(x0, y + rowHeight / 2, x1 - x0, rowHeight / 2);
        } else {
          c.fillStyle = state === 2 ? lampGreen : state === 3 ? lampAmber : lampRed;
          c.fillRect(x0, y, x1 - x0, rowHeight);
        }
      });
    });
    const bottom = top + groups.length * (rowHeight + 2);
    // Each start of phase 1 (west_to_north turns green) begins a cycle.
    c.strokeStyle = '#666';
    c.setLineDash([2, 2]);
    changes.forEach((change, k) => {
      const before = k > 0 ? changes[k - 1].groups[0] : null;
      if (change.groups[0] === 2 && before !== 2 && change.ms > from) {
        c.beginPath();
        c.moveTo(Math.round(x(change.ms)) + 0.5, top);
        c.lineTo(Math.round(x(change.ms)) + 0.5, bottom);
        c.stroke();
      }
    });
    c.setLineDash([]);
    c.strokeStyle = '#fff';
    c.beginPath();
    c.moveTo(labels + plot + 0.5, 0);
    c.lineTo(labels + plot + 0.5, bottom + 1);
    c.stroke();
    c.fillStyle = '#888';
    c.textBaseline = 'alphabetic';
    c.textAlign = 'left';
    c.fillText('−112 s', labels, height - 2);
    c.textAlign = 'center';
    c.fillText('−56 s', labels + plot / 2, height - 2);
    c.textAlign = 'right';
    c.fillStyle = '#fff';
    c.fillText('now', width, height - 2);
    c.textAlign = 'left';
  }

  // The summary's delays as last measured: mean control delay per vehicle over the completed
  // trips, and the level of service once the run has lasted the 900 s analysis period.
  showDelays(view) {
    const measured = view.measuredFrame >= 0;
    view.delays.forEach((d, i) => {
      const row = this.delayRows[i];
      setText(row.trips, measured ? d.trips : '–');
      setText(row.delay, measured && Number.isFinite(d.meanSeconds) ? `${d.meanSeconds.toFixed(1)} s` : '–');
      setText(row.los, measured && d.los ? d.los : '–');
      setClass(row.los, measured && d.los ? 'los' : 'los pending');
      row.los.title = measured && !d.los ? d.losReason : '';
    });
    const crossing = view.delays[4];
    const note = !measured ? '' : crossing.los ? `Level of service (HCM) after ${Math.floor(view.measuredSeconds)} s.`
      : `No letters: ${crossing.losReason} (${Math.floor(view.measuredSeconds)} s so far).`;
    setText(this.losNote, note);
    this.shownDelays = view.delays.map((d) => ({ trips: d.trips, meanSeconds: d.meanSeconds, los: d.los, losReason: d.losReason }));
  }

  // Per approach, each lane's queue at every whole second of the last two cycles.
  drawQueues(view) {
    const width = 164;
    const height = 40;
    const seconds = planMs / 1000;
    const top = 8; // no lane holds more cars than this
    const samples = ringEntries(view.queueHistory, view.queueSeconds);
    const first = view.queueSeconds - samples.length;
    const x = (s) => ((s - (view.queueSeconds - 1 - seconds)) / seconds) * (width - 1);
    const y = (cars) => height - 1 - (cars / top) * (height - 2);
    for (const chart of this.queueCharts) {
      const c = sharpen(chart.canvas, width, height);
      c.clearRect(0, 0, width, height);
      c.fillStyle = '#181818';
      c.fillRect(0, 0, width, height);
      [[0, queueColours[0]], [1, queueColours[1]]].forEach(([lane, colour]) => {
        c.strokeStyle = colour;
        c.lineWidth = 1.5;
        c.beginPath();
        samples.forEach((sample, k) => {
          const cars = sample.queued[2 * chart.side - 2 + lane];
          const s = first + k;
          if (k === 0) c.moveTo(x(s), y(cars));
          else c.lineTo(x(s), y(cars));
          c.lineTo(x(s + 1), y(cars));
        });
        c.stroke();
      });
    }
  }

  // The record of car `index`, or the hint when no car is chosen. While the run goes, the
  // texts change at most ten times a second (faster is unreadable, and costs the page);
  // `settled` (paused, stepped, ended) shows the frame at once.
  inspect(view, index, settled) {
    const tick = Math.floor(performance.now() / 100);
    if (!settled && index === this.inspected && tick === this.inspectTick) return;
    this.inspected = index;
    this.inspectTick = tick;
    const car = index === null || !view.cars ? null : view.cars[index];
    if (this.hint.hidden !== (car !== null)) this.hint.hidden = car !== null;
    if (this.record.hidden !== (car === null)) this.record.hidden = car === null;
    if (!car) return;
    const rows = [];
    const row = (term, text, className) => rows.push([term, text, className]);
    const colour = palette[car.vari] || '#000';
    row('Car', `${index}`);
    row('Entry → exit', `${sides[car.dir1]} → ${sides[car.dir2]} (${turns[car.turn]})`);
    if (car.eta > 0) {
      row('Countdown', `${car.eta} frames before it enters`);
    } else {
      row('Countdown', '0 (on the road)');
      row('Stage', `${car.stage} (${stages[car.stage] || '?'})`);
      row('Centre, heading', `(${car.origoX}, ${car.origoY}), ${car.angle}°`);
      row('moveAgain', `${car.moveAgain}`);
    }
    const signal = car.signalR ? 'right' : car.signalL ? 'left' : 'none';
    row('Turn signal', car.sCounter === -1 ? signal : `${signal}, ${car.sCounter > 75 ? 'lit' : 'dark'} (sCounter ${car.sCounter})`);
    row('Lane counter', car.holdsPlace
      ? `queue[${car.laneSide - 1}][${car.laneIndex}] (${sides[car.laneSide]}, ${car.laneIndex === 0 ? 'left-turn' : 'straight/right'} lane)`
      : 'none: released');
    if (car.eta === 0) {
      const group = groups[car.group];
      row('Signal', `${group.name}: ${stateNames[view.groups[car.group]]}${car.atStopLine ? ', at its stop line' : ''}`);
      if (!car.probeRead) row('Probe', 'not read (near its exit edge)');
      else {
        const holder = holderNames[car.holder] + (car.holderCar >= 0 ? ` (car ${car.holderCar})` : '');
        row('Probe', `(${car.probeX}, ${car.probeY}) reads colour ${car.probeColour}: ${holder}`);
      }
    }
    row('Why it stands', whyItStands(car), 'why');
    // The rows stay; only texts that changed are replaced.
    rows.forEach(([term, text, className], i) => {
      if (!this.rows[i]) {
        const dt = element('dt');
        const dd = element('dd');
        this.record.append(dt, dd);
        this.rows[i] = { dt, dd };
      }
      const { dt, dd } = this.rows[i];
      setText(dt, term);
      setText(dd, text);
      setClass(dd, className || '');
    });
    while (this.rows.length > rows.length) {
      const { dt, dd } = this.rows.pop();
      dt.remove();
      dd.remove();
    }
    if (this.swatchColour !== colour) {
      this.swatchColour = colour;
      this.swatch.style.background = colour;
    }
    if (this.swatch.parentNode !== this.rows[0].dd) this.rows[0].dd.prepend(this.swatch);
    this.record.dataset.car = String(index);
  }
}

// What held the car in the frame that just ended, as the traffic measures judge it (their
// Motion: off the road, moved, held by its signal, held by its probe, waiting).
function whyItStands(car) {
  switch (car.motion) {
    case 1: return 'it does not: it took its step';
    case 2: return `its signal: it stood on its stop line while ${groups[car.group].name} showed red or red and amber`;
    case 3: return 'its probe: the pixel 17 px ahead of it was not black';
    case 4: return `moveAgain: it waits out the 20 frames after a hold (${car.moveAgain} more)`;
    default: return car.eta > 0 ? 'it is not on the road: its entry countdown runs' : 'it has just entered';
  }
}

// The queue charts' lanes (the legend's colours in page.css).
const queueColours = ['#55ffff', '#ff55ff'];

// The screen's sixteen colours, by palette index.
export const palette = [
  '#000000', '#0000aa', '#00aa00', '#00aaaa', '#aa0000', '#aa00aa', '#aa5500', '#aaaaaa',
  '#555555', '#5555ff', '#55ff55', '#55ffff', '#ff5555', '#ff55ff', '#ffff55', '#ffffff',
];
