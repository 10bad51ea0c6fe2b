// The page's screen: the machine's pictures, each shown on the canvas when
// the sound of its moment is heard, at 4:3.

const kMostQueuedPictures = 12;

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
    let next = null;
    while (this.queue.length > 0 && this.queue[0].at <= heardMs) {
      if (next) this.recycle(next.image);
      next = this.queue.shift();
    }
    if (!next) return;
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
