// The page's screen: the machine's pictures, each shown on the canvas when
// the sound of its moment is heard, at 4:3.

const kMostQueuedPictures = 12;
// Calm mode: large changes of luminance (a quarter of the screen by a tenth
// of the range or more) at least this far apart, three in any second. As in
// the native programs (src/hosts/common/calm_pictures.h).
const kLeastFlashGapMs = 1000 / 3 + 1;
const kLargeStep = 0.1;
const kSampleStep = 4;  // every fourth pixel is looked at

const linear = (c) => {
  const v = c / 255;
  return v <= 0.04045 ? v / 12.92 : Math.pow((v + 0.055) / 1.055, 2.4);
};
const kLinear = Float32Array.from({ length: 256 }, (_, c) => linear(c));

// Whether going from picture `a` to `b` (ImageData) flashes the screen.
export function isFlash(a, b) {
  if (!a || a.width !== b.width || a.height !== b.height) return true;
  const x = a.data, y = b.data;
  let changed = 0, looked = 0;
  for (let i = 0; i < y.length; i += 4 * kSampleStep, looked++) {
    const la = 0.2126 * kLinear[x[i]] + 0.7152 * kLinear[x[i + 1]] + 0.0722 * kLinear[x[i + 2]];
    const lb = 0.2126 * kLinear[y[i]] + 0.7152 * kLinear[y[i + 1]] + 0.0722 * kLinear[y[i + 2]];
    if (Math.abs(la - lb) >= kLargeStep) changed++;
  }
  return changed * 4 >= looked;
}

// Pictures wait here, stamped with their machine time, until the sound of
// that moment is heard.
export class Screen {
  constructor(canvas, stage) {
    this.canvas = canvas;
    this.stage = stage;
    this.context2d = canvas.getContext('2d', { alpha: false });
    this.queue = [];
    this.spare = [];
    this.shown = null;
    this.width = 0;
    this.height = 0;
    this.drawn = 0;
    this.presentMs = 0;  // wall time spent drawing (figures)
    this.calm = false;
    this.held = null;        // calm mode: a picture that would flash too soon
    this.lastFlashMs = -Infinity;
    this.flashes = 0;        // flashes shown in calm mode (figures)
    new ResizeObserver(() => this.fit()).observe(stage);
  }

  take(rgba, width, height, machineMs) {
    let image = this.spare.pop();
    if (!image || image.width !== width || image.height !== height) {
      image = new ImageData(width, height);
    }
    image.data.set(rgba);
    this.queue.push({ at: machineMs, image });
    if (this.queue.length > kMostQueuedPictures) this.recycle(this.queue.shift().image);
  }

  recycle(image) { if (this.spare.length < 4) this.spare.push(image); }

  present(heardMs) {
    const began = performance.now();
    this.draw(heardMs);
    this.presentMs += performance.now() - began;
  }

  draw(heardMs) {
    let next = this.held;
    while (this.queue.length > 0 && this.queue[0].at <= heardMs) {
      if (next) this.recycle(next.image);
      next = this.queue.shift();
    }
    this.held = null;
    if (!next) return;
    // Only calm mode looks for flashes: the exact show spends nothing on it.
    if (this.calm && isFlash(this.shown, next.image)) {
      // After the run's end the heard clock stands at infinity: the
      // picture's own time counts then.
      const now = Number.isFinite(heardMs) ? heardMs : next.at;
      if (now - this.lastFlashMs < kLeastFlashGapMs) {
        this.held = next;  // shown once enough time has passed, unless a newer one comes
        return;
      }
      this.lastFlashMs = now;
      this.flashes++;
    }
    const { image } = next;
    if (image.width !== this.width || image.height !== this.height) {
      this.canvas.width = this.width = image.width;
      this.canvas.height = this.height = image.height;
      this.fit();
    }
    this.context2d.putImageData(image, 0, 0);
    if (this.shown) this.recycle(this.shown);
    this.shown = image;
    this.drawn++;
  }

  clear() {
    for (const entry of this.queue) this.recycle(entry.image);
    this.queue = [];
    this.held = null;
    this.lastFlashMs = -Infinity;
  }

  // Whether a held picture waits for its time (the page asks for frames
  // until it is shown).
  holding() { return this.held !== null; }

  // The picture on the screen as a PNG at its own size (320x200 or 720x400).
  capture() {
    return new Promise((resolve) => this.canvas.toBlob(resolve, 'image/png'));
  }

  // As large as fits at 4:3, its height a whole multiple of the source's
  // where that keeps every source column at least one pixel wide, so that
  // scan lines meet the screen's pixel rows (as in the window program).
  fit() {
    if (this.height === 0) return;
    const ratio = window.devicePixelRatio || 1;
    const room = { width: this.stage.clientWidth * ratio, height: this.stage.clientHeight * ratio };
    const fitting = Math.min(room.height, Math.floor(room.width * 3 / 4));
    const whole = Math.floor(fitting / this.height);
    const fourThirds = (h) => Math.floor((4 * h + 1) / 3);
    const height = whole >= 1 && fourThirds(whole * this.height) >= this.width
      ? whole * this.height : fitting;
    this.canvas.style.width = fourThirds(height) / ratio + 'px';
    this.canvas.style.height = height / ratio + 'px';
  }
}
