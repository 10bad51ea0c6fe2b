// The sound between the machine and the speakers: a ring of the card's stereo
// frames, read out at the audio context's rate with linear interpolation.
// Loaded twice: as the AudioWorklet's module (where it registers the
// processor) and as a plain script in the page, for the ScriptProcessorNode
// used where there is no AudioWorklet (plain http on a host other than
// localhost).
'use strict';

class SoundRing {
  static kPrimeSeconds = 0.02;

  // `capacity` in frames, a power of two.
  constructor(outputRate, capacity = 1 << 16) {
    this.outputRate = outputRate;
    this.capacity = capacity;
    this.left = new Float32Array(capacity);
    this.right = new Float32Array(capacity);
    this.reset(0);
  }

  reset(generation) {
    this.generation = generation;
    this.written = 0;     // frames ever put in
    this.read = 0;        // index of the frame under the read position
    this.fraction = 0;    // the read position between frame `read` and the next
    this.step = 1;        // source frames per output frame
    this.sourceRate = 0;
    this.played = 0;      // source frames consumed
    this.underruns = 0;   // render quanta that ran short of sound, after the start
    this.primed = false;  // enough sound has come to play
    this.overflows = 0;   // frames dropped because the ring was full
    this.started = false;
  }

  queued() { return this.written - this.read; }

  // `stereo` holds interleaved left and right frames, each sample times
  // `scale` in the ring (16-bit samples come with 1 / 32768).
  push(stereo, rate, scale = 1) {
    if (rate !== this.sourceRate) {
      this.sourceRate = rate;
      this.step = rate / this.outputRate;
    }
    const frames = stereo.length >> 1;
    for (let i = 0; i < frames; i++) {
      if (this.queued() >= this.capacity - 1) {
        this.overflows += frames - i;
        break;
      }
      const at = this.written & (this.capacity - 1);
      this.left[at] = stereo[2 * i] * scale;
      this.right[at] = stereo[2 * i + 1] * scale;
      this.written++;
    }
  }

  // Fills `outLeft` and `outRight`; silence where the ring runs dry. After
  // running dry (and at the start) it waits for kPrimeSeconds of sound, so
  // that it does not stutter on every small piece that comes in.
  render(outLeft, outRight) {
    if (!this.primed) {
      if (this.queued() < Math.max(2, this.sourceRate * SoundRing.kPrimeSeconds)) {
        if (this.started) this.underruns++;
        outLeft.fill(0);
        outRight.fill(0);
        return;
      }
      this.primed = true;
      this.started = true;
    }
    const mask = this.capacity - 1;
    const { left, right, step } = this;
    let read = this.read;
    let fraction = this.fraction;
    let i = 0;
    for (; i < outLeft.length && this.written - read >= 2; i++) {
      const a = read & mask;
      const b = (read + 1) & mask;
      outLeft[i] = left[a] + (left[b] - left[a]) * fraction;
      outRight[i] = right[a] + (right[b] - right[a]) * fraction;
      fraction += step;
      const whole = fraction | 0;
      fraction -= whole;
      read += whole;
    }
    if (i < outLeft.length) {
      this.primed = false;
      this.underruns++;
      outLeft.fill(0, i);
      outRight.fill(0, i);
    }
    this.played += read - this.read;
    this.read = read;
    this.fraction = fraction;
  }

  report() {
    return {
      generation: this.generation, played: this.played, received: this.written,
      queued: this.queued(), underruns: this.underruns, overflows: this.overflows, sourceRate: this.sourceRate,
    };
  }
}

if (typeof registerProcessor === 'function') {
  // Reports every few render quanta, so the page wakes the machine in time
  // even in a background tab, where its timers are slowed down.
  const kReportEvery = 8;

  class SoundRingProcessor extends AudioWorkletProcessor {
    constructor() {
      super();
      this.ring = new SoundRing(sampleRate);
      this.quanta = 0;
      this.port.onmessage = (event) => {
        const m = event.data;
        if (m.type === 'sound') this.ring.push(m.stereo, m.rate);
        else if (m.type === 'reset') this.ring.reset(m.generation);
      };
    }

    process(inputs, outputs) {
      const out = outputs[0];
      this.ring.render(out[0], out[1] || out[0]);
      if (++this.quanta % kReportEvery === 0) this.port.postMessage(this.ring.report());
      return true;
    }
  }

  registerProcessor('sound-ring', SoundRingProcessor);
}
