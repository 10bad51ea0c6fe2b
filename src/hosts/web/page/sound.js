// The page's sound output: an audio context and the sound ring
// (sound-ring.js) in an AudioWorklet, or in a ScriptProcessorNode where
// there is none; or, where the machine runs on the audio thread, the context
// that the machine's own node plays in. Frames gather here and are posted to
// the ring a wait at a time; the ring's reports say how much has played.
/* global SoundRing */

const params = new URLSearchParams(location.search);
// The ring reports every 8 render quanta (sound-ring.js), about 23 ms; a
// longer silence from it hands the pacing back to the page's timers.
const kReportGapMs = 100;
// How long a new audio context is given to start before the page takes it
// to be held by the autoplay rule.
const kContextStartMs = 250;

export class SoundOutput {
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
    this.gain = null;        // volume and mute, before the speakers
    this.volume = 1;
    this.paused = false;
    this.suspendTimer = 0;
    this.problem = null;     // what the page should say about the sound's settings
  }

  // Builds the audio context and its output; the context may stay
  // suspended until a user gesture (the autoplay rule).
  async open() {
    const AudioContextClass = window.AudioContext || window.webkitAudioContext;
    if (!AudioContextClass) return;
    // ?latency= takes the browser's words ('interactive', 'balanced',
    // 'playback') or seconds.
    const options = { latencyHint: this.latencyHint() };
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

  // ?latency= as the context takes it; a value it does not know is said on
  // the page (problem) and the default taken.
  latencyHint() {
    const hint = params.get('latency');
    if (hint === null || hint === '') return 'interactive';
    if (['interactive', 'balanced', 'playback'].includes(hint)) return hint;
    const seconds = Number(hint);
    if (Number.isFinite(seconds) && seconds >= 0) return seconds;
    this.problem = `?latency=${hint} is not interactive, balanced, playback or a number of ` +
                   'seconds: the sound plays at the interactive latency';
    return 'interactive';
  }

  // Volume 0 to 1, and mute; the change glides over 15 ms, so it never clicks.
  setVolume(volume, muted) {
    this.volume = muted ? 0 : volume;
    if (!this.gain) return;
    this.gain.gain.setTargetAtTime(this.paused ? 0 : this.volume, this.context.currentTime, 0.005);
  }

  // Pause fades the sound out, then holds the audio thread (and with it a
  // machine that runs there); going on starts it and fades back in.
  setPaused(paused) {
    this.paused = paused;
    if (!this.context) return;
    const now = this.context.currentTime;
    if (paused) {
      if (this.gain) this.gain.gain.setTargetAtTime(0, now, 0.005);
      clearTimeout(this.suspendTimer);
      this.suspendTimer = setTimeout(() => {
        if (this.paused) this.context.suspend().catch(() => {});
      }, 40);
    } else {
      clearTimeout(this.suspendTimer);
      this.context.resume().catch(() => {});
      if (this.gain) this.gain.gain.setTargetAtTime(this.volume, now, 0.005);
    }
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
    if (!this.gain) {
      this.gain = this.context.createGain();
      this.gain.gain.value = this.paused ? 0 : this.volume;
      this.gain.connect(this.context.destination);
    }
    node.connect(this.gain);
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
    if (this.paused) return;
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
