// Runs the crossing on this page. Without parameters: the simulation on the canvas until a
// key is pressed. For tests:
//   ?seed=S&frames=N  the recorder's deterministic run; reports the final frame's hash
//   ?polar            reports every calcX/calcY value the system uses
//   ?canvas=none      runs as on a page where no canvas can be had
// window.crossing shows the state to tests: state ('loading', 'running', 'ended'), status,
// frames painted, console text, reports, exit status and how long the run took (runMs).
'use strict';

(function () {
  const params = new URLSearchParams(location.search);
  const canvas = document.getElementById('screen');
  const consoleText = document.getElementById('console');
  const statusLine = document.getElementById('status');
  const again = document.getElementById('again');
  const noCanvas = params.get('canvas') === 'none';

  const page = (window.crossing = {});
  let current = null; // the module configuration of the run in progress

  function request() {
    if (params.has('polar')) return { mode: 'polar' };
    if (params.has('frames')) {
      return { mode: 'frames', seed: Number(params.get('seed') || 1), frames: Number(params.get('frames')) };
    }
    return { mode: 'live' };
  }

  // The largest whole number of device pixels per screen pixel that fits the window.
  function fitCanvas() {
    const ratio = window.devicePixelRatio || 1;
    const room = (window.innerHeight - 4 * parseFloat(getComputedStyle(document.body).fontSize)) * ratio;
    const factor = Math.max(1, Math.floor(Math.min(window.innerWidth * ratio / 640, room / 480)));
    canvas.style.width = (640 * factor) / ratio + 'px';
    canvas.style.height = (480 * factor) / ratio + 'px';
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

  window.addEventListener('keydown', (event) => {
    if (!current || page.state !== 'running' || event.repeat) return;
    const code = keyCode(event);
    if (code === null) return;
    current.keys.push(code);
    if (!event.ctrlKey && !event.metaKey && !event.altKey &&
        (event.key.length === 1 || event.key in namedKeys || event.key.startsWith('Arrow'))) {
      event.preventDefault();
    }
  });

  function say(text) {
    page.status = text;
    statusLine.textContent = text;
  }

  function ended(status) {
    page.state = 'ended';
    page.runMs = performance.now() - page.runStartedAt;
    page.exitStatus = status;
    const mode = current.request.mode;
    if (mode === 'live') {
      say(status === 0 ? 'The simulation has ended.' : 'The simulation has ended (exit status ' + status + ').');
    } else if (mode === 'frames') {
      say('Seed ' + current.request.seed + ', ' + current.request.frames + ' frames: frame hash ' +
          page.reports.hash + ' (' + Math.round(page.runMs) + ' ms).');
    } else {
      say('calcX/calcY table: ' + page.reports.polar.split('\n').length + ' lines.');
    }
    again.hidden = false;
    again.focus();
  }

  function start() {
    consoleText.textContent = '';
    consoleText.hidden = true;
    canvas.hidden = noCanvas;
    again.hidden = true;
    Object.assign(page, { state: 'loading', status: '', frames: 0, console: '', reports: {},
                          exitStatus: null, runStartedAt: null, runMs: null });
    say('Loading…');
    const config = (current = {
      canvas: noCanvas ? null : canvas,
      keys: [],
      request: request(),
      onFrame() {
        page.frames++;
      },
      onReport(name, text) {
        page.reports[name] = text;
      },
      consoleWrite(text) {
        if (consoleText.hidden) say('');
        canvas.hidden = true;
        consoleText.hidden = false;
        consoleText.textContent += text;
        page.console += text;
      },
      onRuntimeInitialized() {
        page.state = 'running';
        page.runStartedAt = performance.now();
        if (config.request.mode === 'live') say('Press any key to end the simulation.');
      },
      // Every end of the program passes here: main's end and exit() alike.
      onExit(status) {
        if (current === config) ended(status);
      },
      printErr(text) {
        console.warn(text);
      },
    });
    createCrossing(config).catch((error) => {
      if (current !== config || page.state === 'ended') return;
      page.state = 'failed';
      say('The simulation could not be started: ' + error);
    });
  }

  again.addEventListener('click', start);
  window.addEventListener('resize', fitCanvas);
  fitCanvas();
  start();
})();
