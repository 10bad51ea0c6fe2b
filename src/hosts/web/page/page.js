// The web page's host: it loads the show's files into the emulated DOS's
// folder, runs the machine (quarrytone.wasm) paced by the sound clock, shows
// its pictures on the canvas at 4:3, plays its sound, and passes keys on.
// Where the browser offers an AudioWorklet the machine runs on the audio
// thread (worklet/machine-processor.js), which sends its pictures here;
// elsewhere (or with ?machine=page) it runs on this thread, paced by the
// sound ring's reports. The C++ side calls the functions of a bridge
// (src/hosts/web/page_bridge.h): the page runner's here, or the worklet's own.
// Its parts: sound.js (the output), clock.js (the machine's pacing on this
// thread), screen.js (the canvas), runner.js (the two ways to run the
// machine); keys.js and sound-ring.js are plain scripts loaded before it.
/* global PcKeys, createQuarrytone */
import { SoundOutput } from './sound.js';
import { Screen } from './screen.js';
import { PageMachine, WorkletMachine } from './runner.js';

const params = new URLSearchParams(location.search);
const kModuleName = 'speed-up.s3m';
const kPicturesName = 'quarrytn.dat';
// The largest file the page takes in: many times what a module or picture
// file for a PC of the time holds, while a mistaken drop of a film does not
// fill the page's memory.
const kLargestFile = 16 * 1048576;
// A picture is drawn in the display's frame nearest its time, up to half a
// 60 Hz frame early; one due later than that is waited for with a timer
// that asks for a frame then, so that each picture costs the browser about
// one frame.
const kHalfFrameMs = 8;

const $ = (id) => document.getElementById(id);
const canvas = $('screen');
const stage = $('stage');

const sound = new SoundOutput();
const screen = new Screen(canvas, stage);
const state = {
  runs: 0, exitCode: null, text: '', module: kModuleName, pictures: kPicturesName,
  started: false, firstTextMs: null,
};
let machine = null;
// What the machine's runners use of the page (runner.js).
const pageSide = {
  sound, screen,
  planFrame: () => planFrame(),
  showText: (utf8) => showText(utf8),
  runEnded: (code) => runEnded(code),
  moveMachineToPage: (reason) => moveMachineToPage(reason),
  runs: () => state.runs,
};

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
    page: PageMachine.bridge(pageSide, () => machine), print: () => {},
    printErr: (m) => console.warn(m),
  });
  return new PageMachine(pageSide, wasm, files);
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
      machine = new WorkletMachine(pageSide, wasm, files);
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
