// The machine on the audio thread: the AudioWorklet's processor runs the
// emulated PC itself, a few milliseconds of machine time at a time, whenever
// its sound ring runs low. The sound clock paces the machine with no messages
// between threads, and the page's own thread only draws the pictures sent to
// it. The build puts the machine's JavaScript (quarrytone.js), page/sound-ring.js
// and this file together as machine-worklet.js, one module for
// audioWorklet.addModule.
'use strict';

// The machine runs again once less than kLowMs of sound is left in the ring,
// and fills it to kHighMs; the ring's own priming needs kHighMs above
// SoundRing.kPrimeSeconds.
const kLowMs = 4;
const kHighMs = 22;
// A report for the page's status every this many render quanta (~190 ms).
const kStatusEvery = 64;
// Pictures sent that the page has not yet taken: beyond this (a frozen page)
// only the newest is kept back, and sent once the page takes them again.
const kMostPicturesInFlight = 8;

// The worklet's scope has no high-resolution clock in every browser.
const clockMs = typeof performance === 'object' ? () => performance.now() : () => Date.now();

class MachineProcessor extends AudioWorkletProcessor {
  constructor(options) {
    super();
    const { wasm, files } = options.processorOptions;
    this.ring = new SoundRing(sampleRate);
    this.ring.reset(1);
    this.run = 1;
    this.keys = [];
    this.waiting = null;      // resolves the machine's pending wait
    this.newRunWaiter = null; // resolves the wait after a run has ended
    this.newRun = false;
    this.machineMs = 0;
    this.soundEndMs = 0;
    this.cardRate = 0;
    this.busyMs = 0;
    this.resumedAt = null;
    this.wakes = 0;
    this.quanta = 0;
    this.inFlight = 0;
    this.heldPicture = null;
    this.early = [];          // messages that came before the machine was ready
    this.port.onmessage = (event) => {
      if (this.machine) this.received(event.data);
      else this.early.push(event.data);
    };
    const bridge = {
      waitToRun: (ms) => this.waitToRun(ms),
      waitForNewRun: () => new Promise((resolve) => { this.newRunWaiter = resolve; }),
      songMap: (triples, endMs, ends) => this.port.postMessage(
        { type: 'songMap', run: this.run, triples: Float64Array.from(triples), endMs, ends }),
      seekArrived: (ms) => this.port.postMessage({ type: 'arrived', run: this.run, ms }),
      sound: (samples, rate, ms) => this.sound(samples, rate, ms),
      picture: (rgba, width, height, ms) => this.picture(rgba, width, height, ms),
      text: (utf8) => this.port.postMessage({ type: 'text', run: this.run, utf8 }),
      nextKey: () => (this.keys.length > 0 ? this.keys.shift() : -1),
      runEnded: (code, explained) => {
        this.sendHeldPicture();
        this.port.postMessage({ type: 'ended', run: this.run, code, explained });
      },
    };
    const failed = (error) => this.port.postMessage({ type: 'failed', message: String(error) });
    createQuarrytone({
      page: bridge,
      print: () => {},
      printErr: (message) => this.port.postMessage({ type: 'warning', message }),
      // The page compiled the machine's code; the worklet's scope cannot fetch it.
      instantiateWasm: (imports, done) => {
        WebAssembly.instantiate(wasm, imports).then((instance) => done(instance, wasm), failed);
        return {};
      },
    }).then((machine) => {
      this.machine = machine;
      machine.FS.mkdir(files.folder);
      for (const { name, bytes } of files.list) machine.FS.writeFile(`${files.folder}/${name}`, bytes);
      this.folder = files.folder;
      for (const m of this.early) this.received(m);
      this.early = [];
    }, failed);
  }

  received(m) {
    if (m.type === 'start') {
      this.machine.callMain([]);
    } else if (m.type === 'files') {
      for (const { name, bytes } of m.list) this.machine.FS.writeFile(`${this.folder}/${name}`, bytes);
    } else if (m.type === 'newRun') {
      this.startNewRun(m.run, m.answer);
    } else if (m.type === 'key') {
      this.keys.push(m.code);
    } else if (m.type === 'took') {
      this.inFlight -= m.count;
      this.sendHeldPicture();
    }
  }

  // `answer` is what the machine's wait returns: -1 from the start, -2 - T
  // for a seek to T ms.
  startNewRun(run, answer = -1) {
    this.run = run;
    this.keys = [];
    this.heldPicture = null;
    this.ring.reset(run);
    this.machineMs = 0;
    this.soundEndMs = 0;
    if (this.newRunWaiter) {
      const resolve = this.newRunWaiter;
      this.newRunWaiter = null;
      resolve(answer);
    } else if (this.waiting) {
      this.resume(answer);  // the machine's wait ends with "new run" and it starts again
    }
  }

  queuedMs() { return this.cardRate > 0 ? this.ring.queued() / this.cardRate * 1000 : 0; }

  waitToRun(ms) {
    if (this.resumedAt !== null) this.busyMs += clockMs() - this.resumedAt;
    this.resumedAt = null;
    this.machineMs = ms;
    return new Promise((resolve) => {
      this.waiting = resolve;
      if (this.cardRate > 0 && this.queuedMs() < kHighMs) {
        this.resume(ms + kHighMs - this.queuedMs());
      }
    });
  }

  resume(value) {
    const resolve = this.waiting;
    this.waiting = null;
    this.resumedAt = clockMs();
    this.wakes++;
    resolve(value);
  }

  sound(samples, rate, ms) {
    this.ring.push(samples, rate, 1 / 32768);
    this.cardRate = rate;
    this.soundEndMs = ms;
  }

  // A picture goes to the page with how long before its sound is heard: the
  // page adds the output's own latency and shows it then.
  picture(rgba, width, height, ms) {
    const readMs = this.soundEndMs - this.queuedMs();
    const picture = { type: 'picture', run: this.run, rgba: rgba.slice(), width, height,
                      aheadMs: this.cardRate > 0 ? ms - readMs : 0 };
    if (this.inFlight >= kMostPicturesInFlight) {
      this.heldPicture = picture;
      return;
    }
    this.send(picture);
  }

  send(picture) {
    this.inFlight++;
    this.port.postMessage(picture, [picture.rgba.buffer]);
  }

  sendHeldPicture() {
    if (!this.heldPicture || this.inFlight >= kMostPicturesInFlight) return;
    const picture = this.heldPicture;
    this.heldPicture = null;
    // The machine has moved on while the page was away: show it at once.
    picture.aheadMs = 0;
    this.send(picture);
  }

  process(inputs, outputs) {
    const out = outputs[0];
    this.ring.render(out[0], out[1] || out[0]);
    // Before the card's first sound the machine keeps to the render clock.
    if (this.waiting && this.cardRate === 0) {
      this.resume(this.machineMs + out[0].length / sampleRate * 1000);
    } else if (this.waiting && this.queuedMs() < kLowMs) {
      this.resume(this.machineMs + kHighMs - this.queuedMs());
    }
    if (++this.quanta % kStatusEvery === 0) {
      this.port.postMessage({ type: 'report', run: this.run, machineMs: this.machineMs,
                              busyMs: this.busyMs, wakes: this.wakes, ...this.ring.report() });
    }
    return true;
  }
}

registerProcessor('quarrytone-machine', MachineProcessor);
