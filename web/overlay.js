// The layer over the screen: probe points and stop lines ("show probes") and the outline of
// the inspected car. A canvas of its own, drawn in screen coordinates; the screen itself is
// never touched.

import { lampAmber, lampGreen, lampRed } from './panel.js';

// Probe marks by what the probe pixel shows (the legend's colours in page.css).
export const holderColours = ['#000000', '#ff8c00', '#1e90ff', '#ffd700'];

// Stop lines across the lanes just in front of a car waiting at its stop line position. Each
// lane's line shows the groups that hold its cars: a left-turn lane its left-turn group; a
// straight/right lane straight on toward the middle of the road and right turns toward the
// kerb. [x0, y0, x1, y1, group] in screen pixels, group as in the view.
const stopLines = [
  // West approach (cars head east, waiting at x 211; fronts reach x 223).
  [224, 219, 224, 261, 0],
  [224, 268, 224, 289, 1], [224, 291, 224, 312, 2],
  // East approach (waiting at x 429).
  [416, 219, 416, 261, 0],
  [416, 191, 416, 212, 1], [416, 168, 416, 189, 2],
  // South approach (cars head north, waiting at y 342).
  [299, 329, 341, 329, 3],
  [356, 329, 376, 329, 4], [378, 329, 399, 329, 5],
  // North approach (waiting at y 138).
  [299, 151, 341, 151, 3],
  [264, 151, 284, 151, 4], [241, 151, 262, 151, 5],
];

function strokeState(c, state, x0, y0, x1, y1) {
  c.lineWidth = 3;
  c.beginPath();
  c.moveTo(x0 + 0.5, y0 + 0.5);
  c.lineTo(x1 + 0.5, y1 + 0.5);
  if (state === 1) {
    // Red and amber: dashes of both.
    c.strokeStyle = lampRed;
    c.setLineDash([3, 3]);
    c.stroke();
    c.strokeStyle = lampAmber;
    c.lineDashOffset = 3;
    c.stroke();
    c.setLineDash([]);
    c.lineDashOffset = 0;
    return;
  }
  c.strokeStyle = state === 2 ? lampGreen : state === 3 ? lampAmber : lampRed;
  c.stroke();
}

function bodyPath(c, car) {
  const k = car.corner;
  c.beginPath();
  c.moveTo(k[0] + 0.5, k[1] + 0.5);
  for (let i = 2; i < 8; i += 2) c.lineTo(k[i] + 0.5, k[i + 1] + 0.5);
  c.closePath();
}

// Is (x, y) inside the convex quadrilateral, edges and a half-pixel margin included?
function insideBody(car, x, y) {
  const k = car.corner;
  let sign = 0;
  for (let i = 0; i < 8; i += 2) {
    const ax = k[i], ay = k[i + 1], bx = k[(i + 2) % 8], by = k[(i + 3) % 8];
    const cross = (bx - ax) * (y - ay) - (by - ay) * (x - ax);
    const length = Math.hypot(bx - ax, by - ay) || 1;
    if (Math.abs(cross / length) <= 0.5) continue;
    const s = Math.sign(cross);
    if (sign !== 0 && s !== sign) return false;
    sign = s;
  }
  return true;
}

export class Overlay {
  constructor(canvas) {
    this.canvas = canvas;
  }

  // The car on the road under screen point (x, y); the one drawn last where they overlap.
  carAt(view, x, y) {
    if (!view || !view.cars) return null;
    for (let i = view.carCount - 1; i >= 0; i--) {
      const car = view.cars[i];
      if (car.eta === 0 && insideBody(car, x, y)) return i;
    }
    return null;
  }

  draw(view, { probes, inspected, pinned }) {
    const empty = !view || !view.cars || (!probes && inspected === null);
    if (empty && this.empty) return;
    this.empty = empty;
    const rect = this.canvas.getBoundingClientRect();
    const ratio = window.devicePixelRatio || 1;
    const width = Math.max(1, Math.round(rect.width * ratio));
    const height = Math.max(1, Math.round(rect.height * ratio));
    if (this.canvas.width !== width || this.canvas.height !== height) {
      this.canvas.width = width;
      this.canvas.height = height;
    }
    const c = this.canvas.getContext('2d');
    c.setTransform(1, 0, 0, 1, 0, 0);
    c.clearRect(0, 0, width, height);
    if (empty) return;
    c.setTransform(width / 640, 0, 0, height / 480, 0, 0);
    if (probes) this.drawProbes(c, view);
    if (inspected !== null && view.cars[inspected] && view.cars[inspected].eta === 0) {
      const car = view.cars[inspected];
      bodyPath(c, car);
      c.lineWidth = 3;
      c.strokeStyle = '#000';
      c.stroke();
      c.lineWidth = 1.5;
      c.strokeStyle = pinned ? '#ffff55' : '#ffffff';
      c.stroke();
    }
  }

  drawProbes(c, view) {
    for (const [x0, y0, x1, y1, group] of stopLines) strokeState(c, view.groups[group], x0, y0, x1, y1);
    for (let i = 0; i < view.carCount; i++) {
      const car = view.cars[i];
      if (car.eta !== 0 || !car.probeRead) continue;
      c.lineWidth = 1;
      c.strokeStyle = 'rgba(255, 255, 255, 0.45)';
      c.beginPath();
      c.moveTo(car.origoX + 0.5, car.origoY + 0.5);
      c.lineTo(car.probeX + 0.5, car.probeY + 0.5);
      c.stroke();
      // A 3 x 3 mark centred on the probe pixel, ringed so that black shows on the road.
      c.fillStyle = car.holder === 0 ? '#ffffff' : '#000000';
      c.fillRect(car.probeX - 2, car.probeY - 2, 5, 5);
      c.fillStyle = holderColours[car.holder];
      c.fillRect(car.probeX - 1, car.probeY - 1, 3, 3);
    }
  }
}
