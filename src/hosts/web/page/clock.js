// The machine's clock on the page's thread: how far the machine may run,
// by the sound queue while sound plays and by the page's clock while not.

// Sound queued before the speakers: the machine runs until this much is
// queued, and again once a slice of it has played.
const kTargetQueueMs = 45;
const kSliceMs = 12;
// Without sound the machine follows the page's clock; a page that was held
// up for longer than this (a background tab) gives the lost time up
// instead of racing through it.
const kLongestLagMs = 250;

// Decides how far the machine may run: by the sound queue while sound
// plays, by the page's clock while it does not.
export class Pacer {
  constructor(sound) {
    this.sound = sound;
    this.machineMs = 0;
    this.anchor = null;   // {wall, machine} for the page's clock
    this.bySound = false; // paced by the sound ring's reports
    this.resolve = null;  // the machine's pending wait
    this.timer = 0;
    this.newRun = false;
    this.newRunAnswer = -1;  // what the machine's wait returns for the new run
    this.ended = false;   // the run has ended; the machine waits for a new one
    this.paused = false;  // the viewer paused: the machine's time stands still
    this.busyMs = 0;      // wall time spent running the machine (figures)
    this.resumedAt = null;
    this.wakes = 0;
    this.nudge = new MessageChannel();  // a task at once, unthrottled
    this.nudge.port1.onmessage = () => this.resume();
    // The ring's reports keep coming in a background tab, where timers slow down.
    sound.onReport = () => { if (this.resolve && this.ready()) this.resume(); };
    sound.onRunningChange = () => { this.anchor = null; };
  }

  // A ring that stops reporting (no sound device, a stalled audio thread)
  // hands the pacing to the page's clock, so the machine never stops.
  allowedMs(now) {
    const bySound = this.sound.reporting();
    if (bySound !== this.bySound) this.anchor = null;
    this.bySound = bySound;
    if (bySound) return this.machineMs + kTargetQueueMs - this.sound.queuedMs(now);
    if (!this.anchor || now - this.anchor.wall - (this.machineMs - this.anchor.machine) >
        kLongestLagMs) {
      this.anchor = { wall: now, machine: this.machineMs };
    }
    return this.anchor.machine + (now - this.anchor.wall);
  }

  wait(machineMs) {
    const now = performance.now();
    if (this.resumedAt !== null) this.busyMs += now - this.resumedAt;
    this.resumedAt = null;
    this.machineMs = machineMs;
    this.sound.post();
    return new Promise((resolve) => {
      this.resolve = resolve;
      this.schedule(true);
    });
  }

  ready() {
    if (this.newRun) return true;
    if (this.paused) return false;
    return this.allowedMs(performance.now()) - this.machineMs >= kSliceMs;
  }

  // While paused the machine waits; going on takes the page's clock up
  // from the machine's time then.
  setPaused(paused) {
    this.paused = paused;
    this.anchor = null;
    if (!paused) this.schedule(false);
  }

  // Resumes the machine once it may run a slice, from a task of its own
  // so that the page's other work gets its turn in between.
  schedule(first) {
    if (!this.resolve) return;
    clearTimeout(this.timer);
    if (this.ready()) {
      if (first) this.nudge.port2.postMessage(0);
      else this.resume();
      return;
    }
    // While sound plays, the ring's next report wakes the machine; while
    // paused, setPaused does.
    if (this.sound.reporting() || this.paused) return;
    const ahead = this.allowedMs(performance.now()) - this.machineMs;
    this.timer = setTimeout(() => this.schedule(false), Math.max(1, kSliceMs - ahead));
  }

  resume() {
    if (!this.resolve) return;
    clearTimeout(this.timer);
    if (this.newRun) {
      const answer = this.newRunAnswer;
      this.restart();
      return this.finish(answer);
    }
    this.finish(this.allowedMs(performance.now()));
  }

  finish(value) {
    const resolve = this.resolve;
    this.resolve = null;
    this.resumedAt = performance.now();
    this.wakes++;
    resolve(value);
  }

  // The machine time of the sound being heard now: the pictures follow it.
  // Once the run has ended no more sound comes, and its last pictures show.
  heardMs(now) {
    if (this.ended) return Infinity;
    if (this.sound.reporting() && this.sound.rate > 0) {
      return this.sound.soundEndMs - this.sound.latencyMs(now);
    }
    return this.machineMs;
  }

  restart() {
    this.ended = false;
    this.machineMs = 0;
    this.anchor = null;
    this.newRun = false;
    this.newRunAnswer = -1;
    this.sound.reset();
  }
}
