// The timeline under the screen, drawn on a canvas of its own: the time
// heard and the song's length, a track with a mark where each part of the
// show begins, and the order and row. Text in the document and a slider
// element cost a layout and a display frame of their own at every change,
// several times a second; the canvas costs neither when the page draws it in
// the frames that show a picture anyway, and only what has changed is drawn.
// For the keyboard and assistive technology it is a slider: it takes the
// focus, the page gives it the player's keys, and its value is in its ARIA
// attributes, written once a second.

// The pointer's time is taken to the second, as the keys' steps are.
const kStepMs = 1000;
const kHeight = 44;  // CSS pixels: a finger can hit it
const kFont = '14px system-ui, sans-serif';
const kGap = 9;
const kThumbRadius = 8;
const kColours = { text: '#aaa', played: '#3b7ddd', unplayed: '#ddd', mark: '#c90' };
// Below this width (CSS pixels) the order and row give the track their room.
const kRoomForWhere = 640;
// The order and row change with nearly every picture, faster than anyone
// reads them: in the pictures' frames they are drawn again at most this
// often (a new second, a seek or a pause draws them at once): each change of
// the canvas costs the browser a copy of it to the screen besides the drawing.
const kWhereEveryMs = 250;

// "1:23" for a number of milliseconds.
function clock(ms) {
  const seconds = Math.max(0, Math.floor(ms / 1000));
  return `${Math.floor(seconds / 60)}:${String(seconds % 60).padStart(2, '0')}`;
}

export class Timeline {
  // `seek(ms)` is called where a click or a drag ends.
  constructor(canvas, seek) {
    this.canvas = canvas;
    this.seek = seek;
    this.context2d = canvas.getContext('2d');
    this.song = null;      // { endMs, ends, starts: [{ ms, name }] }
    this.ms = 0;           // the time shown, to the second
    this.where = '';       // "order 12, row 3"
    this.total = '…';
    this.dragMs = null;    // the time under the pointer while it drags
    this.drawn = null;     // what the canvas shows: { ms, where }
    this.whereAt = -Infinity;  // when the order and row were drawn last
    this.places = null;    // where its parts go (layOut)
    this.ariaSecond = -1;
    this.track = { from: 0, to: 0 };
    this.dpr = 1;
    this.hint = canvas.title;  // the tooltip away from the marks
    canvas.addEventListener('pointerdown', (event) => this.pointerDown(event));
    canvas.addEventListener('pointermove', (event) => this.pointerMove(event));
    canvas.addEventListener('pointerup', (event) => this.pointerUp(event));
    canvas.addEventListener('pointercancel', () => this.dragEnded());
    canvas.addEventListener('lostpointercapture', () => this.dragEnded());
    new ResizeObserver(() => this.resize()).observe(canvas);
  }

  // The song's length and the times its parts begin.
  setSong(endMs, ends, starts) {
    this.song = { endMs, ends, starts };
    this.total = ends ? clock(endMs) : `${clock(endMs)}+ (the song loops)`;
    this.canvas.setAttribute('aria-valuemax', String(Math.ceil(endMs / 1000)));
    this.resize();
  }

  // Shows machine time `ms` and the song's position there ("order 12,
  // row 3", or ''); draws only where what is shown changes, in a picture's
  // frame (`picture`) the order and row alone only every kWhereEveryMs.
  show(ms, where, picture = false) {
    this.ms = Math.floor(ms / kStepMs) * kStepMs;
    this.where = where;
    this.draw(picture);
  }

  dragging() { return this.dragMs !== null; }

  // Whether the clock shows the second of machine time `ms` already.
  showsSecondOf(ms) {
    return this.drawn !== null && this.drawn.ms === Math.floor(ms / kStepMs) * kStepMs;
  }

  // What the timeline shows, as the page's figures report it.
  status() {
    return { max: this.song ? Math.ceil(this.song.endMs) : 0, value: this.ms,
             elapsed: clock(this.shownMs()), total: this.total, where: this.where,
             marks: this.song ? this.song.starts.length : 0,
             track: [this.track.from, this.track.to] };
  }

  shownMs() { return this.dragMs !== null ? this.dragMs : this.ms; }

  resize() {
    const dpr = window.devicePixelRatio || 1;
    const width = Math.round(this.canvas.clientWidth * dpr);
    const height = Math.round(kHeight * dpr);
    if (width === 0) return;
    if (width !== this.canvas.width || height !== this.canvas.height) {
      this.canvas.width = width;
      this.canvas.height = height;
    }
    this.dpr = dpr;
    this.layOut();
    this.drawn = null;
    this.draw();
  }

  // Where the texts and the track go; the elapsed time's room fits the
  // song's length, so that the track stays put as the clock runs.
  layOut() {
    const c = this.context2d;
    c.font = kFont;
    const width = this.canvas.width / this.dpr;
    const widest = c.measureText(this.total.replace(/\d/g, '0').replace(/\+.*/, '')).width;
    const room = Math.max(widest, c.measureText('0:00').width);
    let right = width;
    let where = null;
    if (width >= kRoomForWhere) {
      const whereWidth = c.measureText('order 888, row 88').width;
      right -= whereWidth;
      where = { x: right, width: whereWidth };
      right -= kGap;
    }
    right -= c.measureText(this.total).width;
    const from = room + kGap + kThumbRadius;
    this.track = { from, to: Math.max(from + 1, right - kGap - kThumbRadius) };
    this.places = { width, room, where, total: right };
  }

  draw(picture = false) {
    const ms = this.shownMs();
    const d = this.drawn;
    if (!this.places || (d && d.ms === ms && d.where === this.where)) return;
    const now = performance.now();
    if (d && d.ms === ms && picture && now - this.whereAt < kWhereEveryMs) return;
    this.whereAt = now;
    const c = this.context2d;
    c.setTransform(this.dpr, 0, 0, this.dpr, 0, 0);
    c.font = kFont;
    c.textBaseline = 'middle';
    c.textAlign = 'left';
    const { width, room, where, total } = this.places;
    const middle = kHeight / 2 + 4;
    // The row changes several times a second, the rest once a second at most.
    if (d && d.ms === ms) {
      if (where) {
        c.clearRect(where.x, 0, where.width, kHeight);
        c.fillStyle = kColours.text;
        c.fillText(this.where, where.x, middle);
      }
      this.drawn = { ms, where: this.where };
      return;
    }
    this.drawn = { ms, where: this.where };
    c.clearRect(0, 0, width, kHeight);
    c.fillStyle = kColours.text;
    if (where) c.fillText(this.where, where.x, middle);
    c.fillText(this.total, total, middle);
    c.textAlign = 'right';
    c.fillText(clock(ms), room, middle);
    const { from, to } = this.track;
    const song = this.song;
    const end = song && song.endMs > 0 ? song.endMs : Infinity;
    const at = (t) => from + (to - from) * Math.min(1, t / end);
    const x = at(ms);
    c.fillStyle = kColours.unplayed;
    c.fillRect(from, middle - 2, to - from, 4);
    c.fillStyle = kColours.played;
    c.fillRect(from, middle - 2, x - from, 4);
    c.beginPath();
    c.arc(x, middle, kThumbRadius, 0, 2 * Math.PI);
    c.fill();
    c.fillStyle = kColours.mark;
    for (const start of song ? song.starts : []) c.fillRect(Math.round(at(start.ms)) - 1, 4, 2, 8);
    this.tellAssistants();
  }

  // The slider's value for assistive technology, once a second.
  tellAssistants() {
    const second = Math.floor(this.shownMs() / 1000);
    if (second === this.ariaSecond) return;
    this.ariaSecond = second;
    const where = this.where ? `, ${this.where}` : '';
    this.canvas.setAttribute('aria-valuenow', String(second));
    this.canvas.setAttribute('aria-valuetext', `${clock(second * 1000)} of ${this.total}${where}`);
  }

  // The song's time under a pointer at `clientX`.
  msAt(clientX) {
    const { from, to } = this.track;
    const x = clientX - this.canvas.getBoundingClientRect().left;
    const share = Math.min(1, Math.max(0, (x - from) / (to - from)));
    return Math.round(share * this.song.endMs / kStepMs) * kStepMs;
  }

  pointerDown(event) {
    if (!this.song || (event.pointerType === 'mouse' && event.button !== 0)) return;
    event.preventDefault();
    this.canvas.focus();
    this.canvas.setPointerCapture(event.pointerId);
    this.dragMs = this.msAt(event.clientX);
    this.draw();
  }

  pointerMove(event) {
    if (this.dragMs === null) {
      this.nameMarkUnder(event.clientX);
      return;
    }
    this.dragMs = this.msAt(event.clientX);
    this.draw();
  }

  pointerUp(event) {
    if (this.dragMs === null) return;
    const ms = this.msAt(event.clientX);
    this.dragMs = null;
    this.ms = ms;
    this.draw();
    this.seek(ms);
  }

  // A drag the browser took away (a touch turned into a gesture) goes nowhere.
  dragEnded() {
    if (this.dragMs === null) return;
    this.dragMs = null;
    this.draw();
  }

  // The name of the part whose mark the mouse is over, as a tooltip.
  nameMarkUnder(clientX) {
    if (!this.song) return;
    const { from, to } = this.track;
    const x = clientX - this.canvas.getBoundingClientRect().left;
    const at = (ms) => from + (to - from) * ms / this.song.endMs;
    const near = this.song.starts.find((start) => Math.abs(at(start.ms) - x) <= 4);
    const title = near ? near.name : this.hint;
    if (this.canvas.title !== title) this.canvas.title = title;
  }
}
