// Runs the crossing on this page, with the panel beside it. Without parameters: the
// simulation on the canvas until a key is pressed on it. For tests:
//   ?seed=S&frames=N  the recorder's deterministic run; reports the final frame's hash
//   ?polar            reports every calcX/calcY value the system uses
//   ?canvas=none      runs as on a page where no canvas can be had
//   &probes           starts with "Show probes" on
// window.crossing shows the state to tests: state ('loading', 'running', 'ended'), status,
// frames painted, console text, reports, exit status, how long the run took (runMs), the last
// view read from the module (view) and what the panel shows (panel).
import { Overlay } from './overlay.js';
import { Panel } from './panel.js';

const params = new URLSearchParams(location.search);
const lab = document.getElementById('lab');
const canvas = document.getElementById('screen');
const overlayCanvas = document.getElementById('overlay');
const consoleText = document.getElementById('console');
const statusLine = document.getElementById('status');
const again = document.getElementById('again');
const panelElement = document.getElementById('panel');
const inspector = document.getElementById('inspector');
const pauseButton = document.getElementById('pause');
const stepButton = document.getElementById('step');
const speedInputs = [...document.querySelectorAll('input[name="speed"]')];
const probesBox = document.getElementById('probes');
const noCanvas = params.get('canvas') === 'none';
probesBox.checked = params.has('probes');

const page = (window.crossing = {});
const panel = new Panel();
const overlay = new Overlay(overlayCanvas);
let current = null; // the module configuration of the run in progress
let pointer = null; // the pointer over the screen, in screen pixels
let pinned = null; // the car index a click chose

function request() {
  if (params.has('polar')) return { mode: 'polar' };
  if (params.has('frames')) {
    return { mode: 'frames', seed: Number(params.get('seed') || 1), frames: Number(params.get('frames')) };
  }
  return { mode: 'live' };
}

// The panel goes beside the screen from this window width on (page.css says the same).
const besideQuery = window.matchMedia('(min-width: 1060px)');

// The largest whole number of device pixels per screen pixel that fits the room the panel
// leaves; on a window narrower than the screen, the screen shrinks to fit.
function fitCanvas() {
  const ratio = window.devicePixelRatio || 1;
  const em = parseFloat(getComputedStyle(document.body).fontSize);
  const wide = besideQuery.matches;
  const roomWidth = (window.innerWidth - (wide ? panelElement.offsetWidth + 3 * em : em)) * ratio;
  const roomHeight = (window.innerHeight - 4 * em) * ratio;
  let factor = Math.max(1, Math.floor(Math.min(roomWidth / 640, wide ? roomHeight / 480 : Infinity)));
  let cssWidth = (640 * factor) / ratio;
  if (cssWidth > window.innerWidth - em) cssWidth = Math.max(160, window.innerWidth - em);
  canvas.style.width = cssWidth + 'px';
  canvas.style.height = (cssWidth * 3) / 4 + 'px';
  inspector.style.width = Math.max(cssWidth, 320) + 'px';
  redraw();
}

const modifierKeys = new Set(['Shift', 'Control', 'Alt', 'AltGraph', 'Meta', 'OS', 'CapsLock',
                              'NumLock', 'ScrollLock', 'Fn', 'Dead', 'Unidentified']);
const namedKeys = { Enter: 13, Escape: 27, Backspace: 8, Tab: 9 };

// The byte the PC's getch would give first: the character, a control code, or 0 for a key
// that sends an extended code (arrows, function keys). Modifier keys alone give none.
function keyCode(event) {
  if (modifierKeys.has(event.key)) return null;
  if (event.key.length === 1) {
    const code = event.key.charCodeAt(0);
    if (event.ctrlKey && /[a-z]/i.test(event.key)) return code & 31;
    return code < 256 ? code : 0;
  }
  return event.key in namedKeys ? namedKeys[event.key] : 0;
}

// Keys pressed on the screen (or anywhere outside the panel's controls) end the run, as in
// the original; Tab only moves the focus, so that the controls can be reached by keyboard.
window.addEventListener('keydown', (event) => {
  if (!current || page.state !== 'running' || event.repeat) return;
  if (panelElement.contains(event.target) || event.target === again) return;
  if (event.key === 'Tab') return;
  const code = keyCode(event);
  if (code === null) return;
  current.keys.push(code);
  if (!event.ctrlKey && !event.metaKey && !event.altKey &&
      (event.key.length === 1 || event.key in namedKeys || event.key.startsWith('Arrow'))) {
    event.preventDefault();
  }
});

function live() {
  return current && current.request.mode === 'live' && page.state === 'running' && current._crossing_pause;
}

function showControls() {
  const on = Boolean(live());
  const paused = Boolean(current && current.paused);
  pauseButton.disabled = !on;
  pauseButton.textContent = paused ? 'Resume' : 'Pause';
  pauseButton.setAttribute('aria-pressed', String(paused));
  stepButton.disabled = !on || !paused;
  speedInputs.forEach((input) => { input.disabled = !on; });
}

pauseButton.addEventListener('click', () => {
  if (!live()) return;
  current.paused = !current.paused;
  if (current.paused) current._crossing_pause();
  else current._crossing_resume();
  page.paused = current.paused;
  showControls();
});
stepButton.addEventListener('click', () => {
  if (live() && current.paused) current._crossing_step();
});
speedInputs.forEach((input) => input.addEventListener('change', () => {
  if (live() && input.checked) current._crossing_set_speed(Number(input.value));
}));
probesBox.addEventListener('change', redraw);

function screenPoint(event) {
  const rect = overlayCanvas.getBoundingClientRect();
  return { x: ((event.clientX - rect.left) * 640) / rect.width, y: ((event.clientY - rect.top) * 480) / rect.height };
}
overlayCanvas.addEventListener('pointermove', (event) => {
  pointer = screenPoint(event);
  redraw();
});
overlayCanvas.addEventListener('pointerleave', () => {
  pointer = null;
  redraw();
});
overlayCanvas.addEventListener('click', (event) => {
  const p = screenPoint(event);
  pinned = overlay.carAt(page.view, p.x, p.y);
  canvas.focus({ preventScroll: true });
  redraw();
});

// The panel, the overlay and the inspector, from the last view read.
function redraw() {
  const view = page.view;
  if (!view) return;
  const hovered = pointer ? overlay.carAt(view, pointer.x, pointer.y) : null;
  const inspected = hovered !== null ? hovered : pinned;
  overlay.draw(view, { probes: probesBox.checked, inspected, pinned: inspected === pinned && hovered === null });
  panel.show(view);
  panel.inspect(view, inspected, page.state !== 'running' || Boolean(current && current.paused));
  page.panel = { ...panel.shown, delays: panel.shownDelays, inspected };
}

// After a frame has been painted, the panel follows at the next animation frame, reading the
// module's view while the program has yielded: then view and screen show the same frame.
let scheduled = false;
function schedule() {
  if (scheduled) return;
  scheduled = true;
  requestAnimationFrame(animate);
}

// The delays need every trip sorted: measured when a trip has ended, and at least once a
// second (the letters come at 900 s of program time).
let lastMeasure = { trips: -1, at: -Infinity };
function measure(view) {
  if (!live() || !current._crossing_measure) return false;
  const now = performance.now();
  if (view.tripsDone === lastMeasure.trips && now - lastMeasure.at < 1000) return false;
  lastMeasure = { trips: view.tripsDone, at: now };
  current._crossing_measure();
  return true;
}

function animate() {
  scheduled = false;
  if (!current || !current.readView || page.state === 'loading') return;
  page.view = current.readView();
  if (measure(page.view)) page.view = current.readView();
  redraw();
}

function say(text) {
  page.status = text;
  statusLine.textContent = text;
}

function ended(status) {
  page.state = 'ended';
  page.runMs = performance.now() - page.runStartedAt;
  page.exitStatus = status;
  if (current.readView) {
    page.view = current.readView();
    redraw();
  }
  const mode = current.request.mode;
  if (mode === 'live') {
    say(status === 0 ? 'The simulation has ended.' : 'The simulation has ended (exit status ' + status + ').');
  } else if (mode === 'frames') {
    say('Seed ' + current.request.seed + ', ' + current.request.frames + ' frames: frame hash ' +
        page.reports.hash + ' (' + Math.round(page.runMs) + ' ms).');
  } else {
    say('calcX/calcY table: ' + page.reports.polar.split('\n').length + ' lines.');
  }
  showControls();
  again.hidden = false;
  again.focus();
}

function start() {
  consoleText.textContent = '';
  consoleText.hidden = true;
  canvas.hidden = noCanvas;
  lab.classList.toggle('console', false);
  again.hidden = true;
  pinned = null;
  lastMeasure = { trips: -1, at: -Infinity };
  Object.assign(page, { state: 'loading', status: '', frames: 0, console: '', reports: {},
                        exitStatus: null, runStartedAt: null, runMs: null, view: null, panel: null,
                        paused: false });
  say('Loading…');
  const config = (current = {
    canvas: noCanvas ? null : canvas,
    keys: [],
    request: request(),
    paused: false,
    onFrame() {
      page.frames++;
      schedule();
    },
    onReport(name, text) {
      page.reports[name] = text;
    },
    consoleWrite(text) {
      if (consoleText.hidden) say('');
      canvas.hidden = true;
      lab.classList.toggle('console', true);
      consoleText.hidden = false;
      consoleText.textContent += text;
      page.console += text;
    },
    onRuntimeInitialized() {
      page.state = 'running';
      page.runStartedAt = performance.now();
      if (config.request.mode === 'live') {
        say('Any key pressed on the crossing ends the simulation.');
        const speed = speedInputs.find((input) => input.checked);
        if (speed && speed.value !== '1') config._crossing_set_speed(Number(speed.value));
      }
      showControls();
    },
    // Every end of the program passes here: main's end and exit() alike.
    onExit(status) {
      if (current === config) ended(status);
    },
    printErr(text) {
      console.warn(text);
    },
  });
  showControls();
  createCrossing(config).catch((error) => {
    if (current !== config || page.state === 'ended') return;
    page.state = 'failed';
    say('The simulation could not be started: ' + error);
  });
}

again.addEventListener('click', start);
window.addEventListener('resize', fitCanvas);
besideQuery.addEventListener('change', fitCanvas);
fitCanvas();
start();
