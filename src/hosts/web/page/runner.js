// The two ways to run the machine: on the page's own thread (PageMachine)
// or in the AudioWorklet (WorkletMachine, worklet/machine-processor.js).
// Both take the page's side as `page`: { sound, screen, planFrame(),
// showText(utf8), runEnded(code, explained), moveMachineToPage(reason), runs(),
// songMap(triples, endMs, ends), seekArrived(ms) }.
//
// A new run's answer to the machine's wait (page_bridge.h): -1 from the
// start, -2 - T to be seen from machine time T ms (a seek).
const answerFor = (seekMs) => (seekMs === null ? -1 : -2 - Math.max(0, seekMs));
import { Pacer } from './clock.js';

const kShowFolder = '/show';
// Pictures the worklet sends before the page acknowledges them (as in
// worklet/machine-processor.js).
const kMostPicturesInFlight = 8;

// The machine on the page's own thread, paced by the sound ring's reports
// (or by the page's clock without sound).
export class PageMachine {
  constructor(page, wasm, files) {
    this.wasm = wasm;
    this.sound = page.sound;
    this.pacer = new Pacer(page.sound);
    this.keys = [];
    this.newRunWaiter = null;
    wasm.FS.mkdir(kShowFolder);
    this.writeFiles(files);
  }

  // The bridge the C++ side calls (src/hosts/web/page_bridge.h).
  static bridge(page, self) {
    return {
      waitToRun: (ms) => self().pacer.wait(ms),
      waitForNewRun: () => new Promise((resolve) => { self().newRunWaiter = resolve; }),
      sound: (samples, rate, ms) => page.sound.take(samples, rate, ms),
      picture: (rgba, width, height, ms) => {
        page.screen.take(rgba, width, height, ms);
        page.planFrame();
      },
      text: (utf8) => page.showText(utf8),
      nextKey: () => (self().keys.length > 0 ? self().keys.shift() : -1),
      runEnded: (code, explained) => page.runEnded(code, explained),
      songMap: (triples, endMs, ends) => page.songMap(Float64Array.from(triples), endMs, ends),
      seekArrived: (ms) => page.seekArrived(ms),
    };
  }

  writeFiles(files) {
    for (const { name, bytes } of files) this.wasm.FS.writeFile(`${kShowFolder}/${name}`, bytes);
  }

  start() { this.wasm.callMain([]); }
  key(code) { this.keys.push(code); }
  markEnded() { this.pacer.ended = true; }
  setPaused(paused) { this.pacer.setPaused(paused); }
  presented() {}

  // From the start, or with `seekMs` seen from there on.
  newRun(seekMs = null) {
    this.keys.length = 0;
    if (this.newRunWaiter) {
      const resolve = this.newRunWaiter;
      this.newRunWaiter = null;
      this.pacer.restart();
      resolve(answerFor(seekMs));
    } else {
      // The machine's wait ends with "new run" and it starts again.
      this.pacer.newRun = true;
      this.pacer.newRunAnswer = answerFor(seekMs);
      this.pacer.resume();
    }
  }

  // Pictures are stamped with machine time and shown when its sound is heard.
  heardMs(now) { return this.pacer.heardMs(now); }
  // The machine time being heard, for the timeline.
  heardMachineMs(now) { return this.pacer.ended ? null : this.pacer.heardMs(now); }

  figures(now) {
    return {
      machineMs: this.pacer.machineMs, machineBusyMs: this.pacer.busyMs,
      machineWakes: this.pacer.wakes,
      latencyMs: this.sound.running() ? this.sound.latencyMs(now) : null,
      report: this.sound.report,
    };
  }
}

// The machine in the AudioWorklet (worklet/machine-processor.js): the page
// hands it files and keys and shows the pictures it sends, each when its
// sound is heard.
export class WorkletMachine {
  constructor(page, wasm, files) {
    this.page = page;
    const sound = page.sound;
    this.ended = false;
    this.report = null;
    this.untaken = 0;  // pictures received and not yet acknowledged
    const node = new AudioWorkletNode(sound.context, 'quarrytone-machine', {
      numberOfInputs: 0, outputChannelCount: [2],
      processorOptions: { wasm, files: { folder: kShowFolder, list: files } },
    });
    this.node = node;
    this.files = files;  // the latest of each, for a move to the page's thread
    this.port = node.port;
    this.port.onmessage = (event) => this.received(event.data);
    node.onprocessorerror = () => console.error('The machine stopped on the audio thread.');
    sound.connect(node);
  }

  close() {
    this.port.onmessage = null;
    this.node.disconnect();
  }

  received(m) {
    if (m.type === 'warning') { console.warn(m.message); return; }
    if (m.type === 'failed') { this.page.moveMachineToPage(m.message); return; }
    if (m.run !== this.page.runs()) {
      if (m.type === 'picture') this.took(1);
      return;  // from a run the page has already left
    }
    if (m.type === 'report') {
      this.report = { ...m, at: performance.now() };
    } else if (m.type === 'songMap') {
      this.page.songMap(m.triples, m.endMs, m.ends);
    } else if (m.type === 'arrived') {
      this.page.seekArrived(m.ms);
    } else if (m.type === 'picture') {
      const due = performance.now() + m.aheadMs + this.page.sound.deviceLatencyMs();
      this.page.screen.take(m.rgba, m.width, m.height, due);
      if (++this.untaken >= kMostPicturesInFlight / 2) this.took(this.untaken);
      this.page.planFrame();
    } else if (m.type === 'text') {
      this.page.showText(m.utf8);
    } else if (m.type === 'ended') {
      this.page.runEnded(m.code, m.explained);
    }
  }

  // Tells the worklet the page is keeping up with its pictures.
  took(count) {
    if (count === 0) return;
    this.port.postMessage({ type: 'took', count });
    if (count === this.untaken) this.untaken = 0;
  }

  writeFiles(files) {
    const names = new Set(files.map((f) => f.name));
    this.files = [...this.files.filter((f) => !names.has(f.name)), ...files];
    this.port.postMessage({ type: 'files', list: files });
  }
  start() { this.port.postMessage({ type: 'start' }); }
  key(code) { this.port.postMessage({ type: 'key', code }); }
  markEnded() { this.ended = true; }
  setPaused() {}  // the audio thread holds, and the machine with it
  presented() { this.took(this.untaken); }

  newRun(seekMs = null) {
    this.ended = false;
    this.report = null;
    this.port.postMessage({ type: 'newRun', run: this.page.runs(), answer: answerFor(seekMs) });
  }

  // Pictures come stamped with the page's time at which they are heard.
  heardMs(now) { return this.ended ? Infinity : now; }
  // The machine time being heard, from the worklet's last report: what it
  // has made less what waits in its ring and the output.
  heardMachineMs(now) {
    const r = this.report;
    if (this.ended || !r || !(r.sourceRate > 0)) return null;
    const since = this.page.sound.running() ? now - r.at : 0;
    return r.machineMs - r.queued / r.sourceRate * 1000 - this.page.sound.deviceLatencyMs() + since;
  }

  figures() {
    const r = this.report;
    return {
      machineMs: r ? r.machineMs : 0, machineBusyMs: r ? r.busyMs : 0,
      machineWakes: r ? r.wakes : 0,
      latencyMs: r && this.page.sound.running() && r.sourceRate > 0
        ? r.queued / r.sourceRate * 1000 + this.page.sound.deviceLatencyMs() : null,
      report: r,
    };
  }
}
