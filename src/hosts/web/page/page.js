// The web page's host: it loads the show's files into the emulated DOS's
// folder, runs the machine (quarrytone.wasm) paced by the sound clock, shows
// its pictures on the canvas at 4:3, plays its sound, and passes keys on.
// Where the browser offers an AudioWorklet the machine runs on the audio
// thread (worklet/machine-processor.js), which sends its pictures here;
// elsewhere (or with ?machine=page) it runs on this thread, paced by the
// sound ring's reports. The C++ side calls the functions of a bridge
// (src/hosts/web/page_bridge.h): `bridge` here, or the worklet's own.
'use strict';

(() => {
  const params = new URLSearchParams(location.search);
  const kShowFolder = '/show';
  const kModuleName = 'speed-up.s3m';
  const kPicturesName = 'quarrytn.dat';
  // Sound queued before the speakers: the machine runs until this much is
  // queued, and again once a slice of it has played.
  const kTargetQueueMs = 45;
  const kSliceMs = 12;
  // The ring reports every 8 render quanta (sound-ring.js), about 23 ms; a
  // longer silence from it hands the pacing back to the page's timers.
  const kReportGapMs = 100;
  // Without sound the machine follows the page's clock; a page that was held
  // up for longer than this (a background tab) gives the lost time up
  // instead of racing through it.
  const kLongestLagMs = 250;
  const kMostQueuedPictures = 12;
  // Pictures the worklet sends before the page acknowledges them (as in
  // worklet/machine-processor.js).
  const kMostPicturesInFlight = 8;
  // The largest file the page takes in: many times what a module or picture
  // file for a PC of the time holds, while a mistaken drop of a film does not
  // fill the page's memory.
  const kLargestFile = 16 * 1048576;
  // A picture is drawn in the display's frame nearest its time, up to half a
  // 60 Hz frame early; one due later than that is waited for with a timer
  // that asks for a frame then, so that each picture costs the browser about
  // one frame.
  const kHalfFrameMs = 8;
  // How long a new audio context is given to start before the page takes it
  // to be held by the autoplay rule.
  const kContextStartMs = 250;

  const $ = (id) => document.getElementById(id);
  const canvas = $('screen');
  const stage = $('stage');
  const context2d = canvas.getContext('2d', { alpha: false });

  // --- sound -------------------------------------------------------------

  class SoundOutput {
    constructor() {
      this.context = null;
      this.node = null;
      this.path = 'none';
      this.machineThread = 'page';  // or 'audio': the machine runs in the worklet
      this.ringRegistered = false;  // the worklet has the ring's processor
      this.report = null;      // the ring's last report
      this.reportAt = 0;       // performance.now() when it came
      this.posted = 0;         // frames posted since the last reset
      this.pending = new Float32Array(2 * 4096);  // interleaved stereo
      this.pendingFrames = 0;
      this.rate = 0;           // the card's rate of the frames posted last
      this.generation = 0;     // counts resets; reports from before one are stale
      this.soundEndMs = 0;     // machine time at the end of the frames posted last
      this.onReport = () => {};
      this.onRunningChange = () => {};
    }

    // Builds the audio context and its output; the context may stay
    // suspended until a user gesture (the autoplay rule).
    async open() {
      const AudioContextClass = window.AudioContext || window.webkitAudioContext;
      if (!AudioContextClass) return;
      // ?latency= takes the browser's words ('interactive', 'balanced',
      // 'playback') or seconds.
      const hint = params.get('latency') || 'interactive';
      const options = { latencyHint: Number.isFinite(Number(hint)) ? Number(hint) : hint };
      if (params.get('ctxrate')) options.sampleRate = Number(params.get('ctxrate'));
      this.context = new AudioContextClass(options);
      this.context.onstatechange = () => this.onRunningChange(this.running());
      const worklet = this.context.audioWorklet && params.get('audio') !== 'scriptprocessor';
      if (worklet) await this.runningWithin(kContextStartMs);
      // The audio thread does not run before a gesture where the autoplay
      // rule holds: a show started at once then runs here, silent until the
      // first click or key.
      const machineOnAudioThread = worklet && params.get('machine') !== 'page' &&
                                   (this.running() || !params.has('autostart'));
      if (machineOnAudioThread) {
        // The machine's own node is made once its code is here (WorkletMachine).
        await this.context.audioWorklet.addModule('machine-worklet.js');
        this.ringRegistered = true;  // the file holds sound-ring.js too
        this.path = 'audioworklet';
        this.machineThread = 'audio';
        return;
      }
      await this.openRing();
    }

    // The ring alone, for a machine on the page's thread: in its own worklet,
    // or in a ScriptProcessorNode.
    async openRing() {
      this.machineThread = 'page';
      if (this.context.audioWorklet && params.get('audio') !== 'scriptprocessor') {
        if (!this.ringRegistered) await this.context.audioWorklet.addModule('sound-ring.js');
        this.node = new AudioWorkletNode(this.context, 'sound-ring',
                                         { numberOfInputs: 0, outputChannelCount: [2] });
        this.node.port.onmessage = (event) => this.received(event.data);
        this.path = 'audioworklet';
      } else {
        this.openScriptProcessor();
      }
      this.connect(this.node);
    }

    // A context that may play starts by itself, a moment after it is made.
    runningWithin(ms) {
      if (this.running()) return Promise.resolve();
      return new Promise((resolve) => {
        const done = () => {
          clearTimeout(timer);
          this.context.removeEventListener('statechange', changed);
          resolve();
        };
        const changed = () => { if (this.running()) done(); };
        const timer = setTimeout(done, ms);
        this.context.addEventListener('statechange', changed);
      });
    }

    connect(node) {
      this.node = node;
      node.connect(this.context.destination);
      this.resume();
    }

    // What the output itself adds after the ring, in ms.
    deviceLatencyMs() {
      const c = this.context;
      return ((c.outputLatency || 0) + (c.baseLatency || 0)) * 1000;
    }

    // Where AudioWorklet is not offered (it needs a secure context: https,
    // or http on localhost), the same ring on the page's own thread.
    openScriptProcessor() {
      const ring = new SoundRing(this.context.sampleRate);
      const node = this.context.createScriptProcessor(1024, 0, 2);
      node.onaudioprocess = (event) => {
        const out = event.outputBuffer;
        ring.render(out.getChannelData(0), out.getChannelData(1));
        this.received(ring.report());
      };
      this.ring = ring;
      this.node = node;
      this.path = 'scriptprocessor';
    }

    // Never awaited: a resume before any gesture stays pending until one.
    resume() {
      if (this.context && this.context.state !== 'running') this.context.resume().catch(() => {});
    }

    running() { return this.context !== null && this.context.state === 'running'; }

    // Whether the ring reports often enough to pace the machine by.
    reporting() {
      return this.running() && this.report !== null &&
             performance.now() - this.reportAt < kReportGapMs;
    }

    received(report) {
      if (report.generation !== this.generation) return;
      this.report = report;
      this.reportAt = performance.now();
      this.onReport();
    }

    // Frames made while nothing plays are dropped, so that no stale sound
    // waits in the queue for the context to start. The frames gather,
    // interleaved, in one buffer that grows as needed and is never let go.
    take(samples, rate, endMs) {
      if (!this.running()) return;
      if (rate !== this.rate) this.post();
      const at = 2 * this.pendingFrames;
      if (at + samples.length > this.pending.length) {
        const larger = new Float32Array(2 * (at + samples.length));
        larger.set(this.pending.subarray(0, at));
        this.pending = larger;
      }
      const pending = this.pending;
      for (let i = 0; i < samples.length; i++) pending[at + i] = samples[i] * (1 / 32768);
      this.pendingFrames += samples.length / 2;
      this.rate = rate;
      this.soundEndMs = endMs;
    }

    // One message a wait, its buffer handed over rather than copied.
    post() {
      if (this.pendingFrames === 0) return;
      const stereo = this.pending.slice(0, 2 * this.pendingFrames);
      if (this.path === 'audioworklet') {
        this.node.port.postMessage({ type: 'sound', stereo, rate: this.rate }, [stereo.buffer]);
      } else {
        this.ring.push(stereo, this.rate);
      }
      this.posted += this.pendingFrames;
      this.pendingFrames = 0;
    }

    reset() {
      this.pendingFrames = 0;
      this.posted = 0;
      this.report = null;
      this.generation++;
      if (this.path === 'audioworklet') {
        this.node.port.postMessage({ type: 'reset', generation: this.generation });
      } else if (this.ring) {
        this.ring.reset(this.generation);
      }
    }

    // The sound posted but not yet played, in ms, reckoned forward from the
    // ring's last report at the card's rate.
    queuedMs(now) {
      if (this.rate === 0) return 0;
      const played = this.report ? this.report.played +
          (now - this.reportAt) / 1000 * this.rate : 0;
      return Math.max(0, this.posted - played) / this.rate * 1000;
    }

    latencyMs(now) { return this.queuedMs(now) + this.deviceLatencyMs(); }
  }

  // --- the machine's clock -----------------------------------------------

  // Decides how far the machine may run: by the sound queue while sound
  // plays, by the page's clock while it does not.
  class Pacer {
    constructor(sound) {
      this.sound = sound;
      this.machineMs = 0;
      this.anchor = null;   // {wall, machine} for the page's clock
      this.bySound = false; // paced by the sound ring's reports
      this.resolve = null;  // the machine's pending wait
      this.timer = 0;
      this.newRun = false;
      this.ended = false;   // the run has ended; the machine waits for a new one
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

    ready() { return this.newRun || this.allowedMs(performance.now()) - this.machineMs >= kSliceMs; }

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
      // While sound plays, the ring's next report wakes the machine.
      if (this.sound.reporting()) return;
      const ahead = this.allowedMs(performance.now()) - this.machineMs;
      this.timer = setTimeout(() => this.schedule(false), Math.max(1, kSliceMs - ahead));
    }

    resume() {
      if (!this.resolve) return;
      clearTimeout(this.timer);
      if (this.newRun) {
        this.restart();
        return this.finish(-1);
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
      this.sound.reset();
    }
  }

  // --- the picture -------------------------------------------------------

  // Pictures wait here, stamped with their machine time, until the sound of
  // that moment is heard.
  class Screen {
    constructor() {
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
        canvas.width = this.width = image.width;
        canvas.height = this.height = image.height;
        this.fit();
      }
      context2d.putImageData(image, 0, 0);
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
      const room = { width: stage.clientWidth * ratio, height: stage.clientHeight * ratio };
      const fitting = Math.min(room.height, Math.floor(room.width * 3 / 4));
      const whole = Math.floor(fitting / this.height);
      const fourThirds = (h) => Math.floor((4 * h + 1) / 3);
      const height = whole >= 1 && fourThirds(whole * this.height) >= this.width
        ? whole * this.height : fitting;
      canvas.style.width = fourThirds(height) / ratio + 'px';
      canvas.style.height = height / ratio + 'px';
    }
  }

  // --- the machine, on this thread or on the audio thread -----------------

  // The machine on the page's own thread, paced by the sound ring's reports
  // (or by the page's clock without sound).
  class PageMachine {
    constructor(wasm, files) {
      this.wasm = wasm;
      this.pacer = new Pacer(sound);
      this.keys = [];
      this.newRunWaiter = null;
      wasm.FS.mkdir(kShowFolder);
      this.writeFiles(files);
    }

    // The bridge the C++ side calls (src/hosts/web/page_bridge.h).
    static bridge(self) {
      return {
        waitToRun: (ms) => self().pacer.wait(ms),
        waitForNewRun: () => new Promise((resolve) => { self().newRunWaiter = resolve; }),
        sound: (samples, rate, ms) => sound.take(samples, rate, ms),
        picture: (rgba, width, height, ms) => {
          screen.take(rgba, width, height, ms);
          planFrame();
        },
        text: (utf8) => showText(utf8),
        nextKey: () => (self().keys.length > 0 ? self().keys.shift() : -1),
        runEnded: (code) => runEnded(code),
      };
    }

    writeFiles(files) {
      for (const { name, bytes } of files) this.wasm.FS.writeFile(`${kShowFolder}/${name}`, bytes);
    }

    start() { this.wasm.callMain([]); }
    key(code) { this.keys.push(code); }
    markEnded() { this.pacer.ended = true; }
    presented() {}

    newRun() {
      this.keys.length = 0;
      if (this.newRunWaiter) {
        const resolve = this.newRunWaiter;
        this.newRunWaiter = null;
        this.pacer.restart();
        resolve();
      } else {
        this.pacer.newRun = true;  // the machine's wait ends with "new run" and it starts again
        this.pacer.resume();
      }
    }

    // Pictures are stamped with machine time and shown when its sound is heard.
    heardMs(now) { return this.pacer.heardMs(now); }

    figures(now) {
      return {
        machineMs: this.pacer.machineMs, machineBusyMs: this.pacer.busyMs,
        machineWakes: this.pacer.wakes,
        latencyMs: sound.running() ? sound.latencyMs(now) : null, report: sound.report,
      };
    }
  }

  // The machine in the AudioWorklet (worklet/machine-processor.js): the page
  // hands it files and keys and shows the pictures it sends, each when its
  // sound is heard.
  class WorkletMachine {
    constructor(wasm, files) {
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
      if (m.type === 'failed') { moveMachineToPage(m.message); return; }
      if (m.run !== state.runs) {
        if (m.type === 'picture') this.took(1);
        return;  // from a run the page has already left
      }
      if (m.type === 'report') {
        this.report = m;
      } else if (m.type === 'picture') {
        const due = performance.now() + m.aheadMs + sound.deviceLatencyMs();
        screen.take(m.rgba, m.width, m.height, due);
        if (++this.untaken >= kMostPicturesInFlight / 2) this.took(this.untaken);
        planFrame();
      } else if (m.type === 'text') {
        showText(m.utf8);
      } else if (m.type === 'ended') {
        runEnded(m.code);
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
    presented() { this.took(this.untaken); }

    newRun() {
      this.ended = false;
      this.report = null;
      this.port.postMessage({ type: 'newRun', run: state.runs });
    }

    // Pictures come stamped with the page's time at which they are heard.
    heardMs(now) { return this.ended ? Infinity : now; }

    figures() {
      const r = this.report;
      return {
        machineMs: r ? r.machineMs : 0, machineBusyMs: r ? r.busyMs : 0,
        machineWakes: r ? r.wakes : 0,
        latencyMs: r && sound.running() && r.sourceRate > 0
          ? r.queued / r.sourceRate * 1000 + sound.deviceLatencyMs() : null,
        report: r,
      };
    }
  }

  // --- the page ----------------------------------------------------------

  const sound = new SoundOutput();
  const screen = new Screen();
  const state = {
    runs: 0, exitCode: null, text: '', module: kModuleName, pictures: kPicturesName,
    started: false, firstTextMs: null,
  };
  let machine = null;

  const say = (message) => { $('status').textContent = message; };

  function showText(utf8) {
    if (state.firstTextMs === null) state.firstTextMs = performance.now();  // since navigation
    state.text += utf8;
    $('console').textContent = state.text.slice(-2000);
  }

  function runEnded(code) {
    state.exitCode = code;
    machine.markEnded();
    planFrame();
    $('again').hidden = false;
    say(code === 0 ? 'The show has ended: Play again, or drop a module or pictures.'
                   : `The show stopped with exit code ${code}.`);
  }

  // Draws at the display's next frame once a waiting picture is due, and
  // sleeps until shortly before then otherwise: the page has nothing else to
  // draw, and a frame asked for with nothing to show still costs the browser
  // a pass through its whole pipeline.
  let frameRequested = false;
  let frameTimer = 0;
  let framesAsked = 0;  // (figures)
  function frameLoop() {
    frameRequested = false;
    screen.present(machine.heardMs(performance.now()) + kHalfFrameMs);
    machine.presented();
    planFrame();
  }
  function planFrame() {
    if (frameRequested || screen.queue.length === 0) return;
    clearTimeout(frameTimer);
    const dueInMs = screen.queue[0].at - machine.heardMs(performance.now());
    if (dueInMs > kHalfFrameMs) {
      frameTimer = setTimeout(planFrame, dueInMs - kHalfFrameMs);
    } else {
      frameRequested = true;
      framesAsked++;
      requestAnimationFrame(frameLoop);
    }
  }

  async function fetchBytes(name) {
    const response = await fetch(name);
    if (!response.ok) throw new Error(`${name}: ${response.status} ${response.statusText}`);
    return new Uint8Array(await response.arrayBuffer());
  }

  // The machine's JavaScript for this thread, only where it runs here.
  function loadScript(src) {
    return new Promise((resolve, reject) => {
      const script = document.createElement('script');
      script.src = src;
      script.onload = resolve;
      script.onerror = () => reject(new Error(`${src} did not load`));
      document.body.appendChild(script);
    });
  }

  // An S3M module says so at byte 44; anything else is taken for pictures,
  // and the system reports what it cannot read.
  function isModule(name, bytes) {
    const tag = String.fromCharCode(...bytes.subarray(44, 48));
    return tag === 'SCRM' || /\.s3m$/i.test(name);
  }

  // Reads every file before it replaces any, so that a run never sees half of
  // a drop; the files are written and the new run starts in one go.
  async function useFiles(files) {
    try {
      await loaded;
    } catch {
      return;  // the page already says why it cannot start
    }
    const chosen = [];
    try {
      for (const file of files) {
        if (file.size > kLargestFile) {
          throw new Error(`${file.name} is ${(file.size / 1048576).toFixed(1)} MiB, ` +
                          `more than the ${kLargestFile / 1048576} MiB a module or picture file can be`);
        }
        chosen.push({ name: file.name, bytes: new Uint8Array(await file.arrayBuffer()) });
      }
    } catch (error) {
      say(`Not used: ${error.message}`);
      return;
    }
    const written = [];
    for (const { name, bytes } of chosen) {
      const module = isModule(name, bytes);
      written.push({ name: module ? kModuleName : kPicturesName, bytes });
      state[module ? 'module' : 'pictures'] = name;
    }
    machine.writeFiles(written);
    say(`Playing ${state.module} with ${state.pictures}.`);
    if (state.started) newRun();
  }

  function newRun() {
    $('again').hidden = true;
    state.text = '';
    state.exitCode = null;
    state.runs++;
    screen.clear();
    machine.newRun();
  }

  function onKey(event) {
    const decision = PcKeys.decide(event);
    sound.resume();
    if (decision === null) return;
    event.preventDefault();
    if (decision === 'fullscreen') { if (!event.repeat) toggleFullScreen(); return; }
    if (state.started) machine.key(decision);
  }

  function toggleFullScreen() {
    if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
    else stage.requestFullscreen().catch(() => {});
  }

  function wireControls() {
    document.addEventListener('keydown', onKey);
    document.addEventListener('pointerdown', () => sound.resume());
    $('fullscreen').addEventListener('click', toggleFullScreen);
    $('again').addEventListener('click', newRun);
    $('files').addEventListener('change', (event) => {
      const files = [...event.target.files];
      event.target.value = '';  // the same file chosen again is a change too
      if (files.length > 0) useFiles(files);
    });
    document.addEventListener('dragover', (event) => event.preventDefault());
    document.addEventListener('drop', (event) => {
      event.preventDefault();
      if (event.dataTransfer.files.length > 0) useFiles([...event.dataTransfer.files]);
    });
  }

  function start() {
    if (state.started) return;
    state.started = true;
    state.runs = 1;
    $('start').hidden = true;
    sound.resume();
    canvas.focus();
    machine.start();
  }

  async function pageMachine(files) {
    await loadScript('quarrytone.js');
    const wasm = await createQuarrytone({
      page: PageMachine.bridge(() => machine), print: () => {},
      printErr: (m) => console.warn(m),
    });
    return new PageMachine(wasm, files);
  }

  // The machine on this thread where the worklet cannot run it, its sound
  // through the ring alone.
  async function pageMachineInstead(reason, files) {
    console.warn(`The machine runs on the page's thread: ${reason}`);
    await sound.openRing();
    return pageMachine(files);
  }

  // The worklet could not start the machine: it runs here instead, with the
  // same files (those dropped meanwhile too), and starts if the show already
  // has. Until then the worklet's stands in and takes what the page sends.
  async function moveMachineToPage(reason) {
    const stopped = machine;
    stopped.close();
    const moved = await pageMachineInstead(reason, []);
    moved.writeFiles(stopped.files);
    machine = moved;
    if (state.started) machine.start();
  }

  async function load() {
    say('Loading…');
    const fetched = Promise.all([fetchBytes(kModuleName), fetchBytes(kPicturesName)]);
    await sound.open().catch((error) => console.warn(`No sound: ${error.message}`));
    const [module, pictures] = await fetched;
    const files = [{ name: kModuleName, bytes: module }, { name: kPicturesName, bytes: pictures }];
    if (sound.machineThread === 'audio') {
      try {
        const wasm = await WebAssembly.compile(await fetchBytes('quarrytone.wasm'));
        machine = new WorkletMachine(wasm, files);
      } catch (error) {
        // A browser that cannot hand the compiled code to the worklet.
        machine = await pageMachineInstead(error.message, files);
      }
    }
    if (machine === null) machine = await pageMachine(files);
    say('Drop or choose your own module (.s3m) or pictures (.dat) to restart the show with them.');
    if (params.has('autostart') || sound.running()) {
      start();
    } else {
      $('start').hidden = false;
      $('start').addEventListener('click', start);
      $('start').focus();
    }
  }

  // What a test or a curious visitor can read.
  window.quarrytone = {
    status() {
      const now = performance.now();
      const figures = machine ? machine.figures(now) : { report: null };
      return {
        ...state,
        text: state.text,
        mode: screen.width === 320 ? '13h' : screen.width === 720 ? 'text' : 'none',
        picturesDrawn: screen.drawn,
        framesAsked,
        machineMs: figures.machineMs || 0,
        machineBusyMs: figures.machineBusyMs || 0,
        machineWakes: figures.machineWakes || 0,
        machineThread: sound.machineThread,
        presentMs: screen.presentMs,
        audio: {
          path: sound.path,
          state: sound.context ? sound.context.state : 'none',
          contextRate: sound.context ? sound.context.sampleRate : 0,
          cardRate: figures.report ? figures.report.sourceRate : 0,
          latencyMs: figures.latencyMs === undefined ? null : figures.latencyMs,
          deviceLatencyMs: sound.context ? [sound.context.baseLatency * 1000,
                                            (sound.context.outputLatency || 0) * 1000] : null,
          ...(figures.report || {}),
        },
        secure: window.isSecureContext,
      };
    },
  };

  // Files dropped while the page still loads wait for it (and are not opened
  // by the browser in place of the page).
  const loaded = load();
  wireControls();
  loaded.catch((error) => {
    say(`The show cannot start: ${error.message}`);
    console.error(error);
  });
})();
