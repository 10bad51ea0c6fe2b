// The web page's host: it loads the show's files into the emulated DOS's
// folder, runs the machine (quarrytone.wasm) paced by the sound clock, shows
// its pictures on the canvas at 4:3, plays its sound, and passes keys on.
// Where the browser offers an AudioWorklet the machine runs on the audio
// thread (worklet/machine-processor.js), which sends its pictures here;
// elsewhere (or with ?machine=page) it runs on this thread, paced by the
// sound ring's reports. The C++ side calls the functions of a bridge
// (src/hosts/web/page_bridge.h): the page runner's here, or the worklet's own.
// Its parts: sound.js (the output), clock.js (the machine's pacing on this
// thread), screen.js (the canvas), timeline.js (the timeline under it),
// runner.js (the two ways to run the machine), file_kind.js (what a dropped
// file is); keys.js and sound-ring.js are plain scripts loaded before it.
/* global PcKeys, createQuarrytone */
import { SoundOutput } from './sound.js';
import { Screen } from './screen.js';
import { Timeline } from './timeline.js';
import { PageMachine, WorkletMachine } from './runner.js';
import { isModule } from './file_kind.js';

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
// With ?autostart the warning about flashing pictures stays this long over
// the boot text.
const kAutostartWarningMs = 5000;
// Two taps this close together are a double tap (full screen); a tap alone
// is the show's key once this has passed.
const kDoubleTapMs = 300;
// The key a tap presses: the space bar.
const kTapKey = 0x3920;
// What the page remembers between visits.
// The parts of the show by the order each begins at, for the timeline's
// marks (as src/hosts/common/show_stretches.h has them).
const kStretches = [[0, 'strobe'], [8, 'a picture a row'], [22, 'pairs'], [42, 'sunset'],
  [46, 'dissolve'], [48, 'second strobe'], [56, 'late pictures'], [63, 'closing']];
// How far the seek keys move.
const kSeekStepMs = 5000;
// The timeline follows the show in the display frames that show a picture;
// where none has come this long after its clock's second has changed, a
// timer draws it, in a frame of its own.
const kTimelineLateMs = 250;
const kStored = { volume: 'quarrytone.volume', muted: 'quarrytone.muted', calm: 'quarrytone.calm' };

const $ = (id) => document.getElementById(id);
const canvas = $('screen');
const stage = $('stage');

const sound = new SoundOutput();
const screen = new Screen(canvas, stage);
const timeline = new Timeline($('seek'), (ms) => seekTo(ms));
const state = {
  runs: 0, exitCode: null, text: '', module: kModuleName, pictures: kPicturesName,
  started: false, firstTextMs: null, paused: false, captures: 0, taps: 0, failure: null,
  song: null, seeks: [], seeking: null, heardMs: null, where: null,
};
let machine = null;
// What the machine's runners use of the page (runner.js).
const pageSide = {
  sound, screen,
  planFrame: () => planFrame(),
  showText: (utf8) => showText(utf8),
  runEnded: (code, explained) => runEnded(code, explained),
  moveMachineToPage: (reason) => moveMachineToPage(reason),
  runs: () => state.runs,
  songMap: (triples, endMs, ends) => songMap(triples, endMs, ends),
  seekArrived: (ms) => seekArrived(ms),
};

const say = (message) => { $('status').textContent = message; };

function showText(utf8) {
  if (state.firstTextMs === null) state.firstTextMs = performance.now();  // since navigation
  state.text += utf8;
  $('console').textContent = state.text.slice(-2000);
}

// A failed run as the native programs report it: the show's own message,
// and the line that names the file and what was wrong, under the names the
// visitor gave the files.
function failureLine(code, explained) {
  const said = state.text.trim().split('\n').pop().trim();
  const named = (explained || '').replaceAll('/show/', '')
    .replaceAll(kModuleName, state.module).replaceAll(kPicturesName, state.pictures);
  return `The show stopped with exit code ${code}` + (said ? `: "${said}"` : '') +
         (named ? ` (${named})` : '') + '.';
}

function runEnded(code, explained) {
  state.exitCode = code;
  machine.markEnded();
  planFrame();
  followShow();
  $('again').hidden = false;
  state.failure = code === 0 ? null : failureLine(code, explained);
  say(code === 0 ? 'The show has ended: Play again, or drop a module or pictures.' : state.failure);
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
  const drawn = screen.drawn;
  screen.present(machine.heardMs(performance.now()) + kHalfFrameMs);
  machine.presented();
  if (screen.drawn !== drawn) showPosition(false, true);  // in the same frame as the picture
  planFrame();
}
function planFrame() {
  if (frameRequested || (screen.queue.length === 0 && !screen.holding())) return;
  clearTimeout(frameTimer);
  // A picture calm mode holds back is looked at again each frame.
  const dueInMs = screen.queue.length === 0 ? 0
    : screen.queue[0].at - machine.heardMs(performance.now());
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
  setPaused(false);
  state.seeking = null;
  $('again').hidden = true;
  state.text = '';
  state.exitCode = null;
  state.runs++;
  screen.clear();
  machine.newRun();
  followShow();
}

// The keys of a player, where the page and not the show's screen has the
// focus (a button, the volume): pause, sound, volume, full screen.
function playerKey(event) {
  if (document.activeElement === $('volume') && event.key.startsWith('Arrow')) return false;
  if (seekKey(event.key)) return true;
  const volume = Number($('volume').value);
  const step = { ArrowUp: 0.1, ArrowDown: -0.1 }[event.key];
  if (event.key === ' ' || event.key === 'k') {
    if (document.activeElement && document.activeElement.tagName === 'BUTTON' && event.key === ' ')
      return false;  // the button's own
    setPaused(!state.paused);
  } else if (event.key === 'm') {
    setMuted(!$('mute').classList.contains('on'));
  } else if (step !== undefined) {
    setVolume(Math.min(1, Math.max(0, Math.round((volume + step) * 10) / 10)));
  } else if (event.key === 'f') {
    toggleFullScreen();
  } else {
    return false;
  }
  return true;
}

function onKey(event) {
  const decision = PcKeys.decide(event);
  // The first key under the autoplay rule starts the sound and is not the
  // show's: it would end the show the moment it is heard.
  const startsSound = state.started && sound.context !== null && !sound.running() && !state.paused;
  sound.resume();
  if (decision === null) return;
  if (decision === 'fullscreen') {
    event.preventDefault();
    if (!event.repeat) toggleFullScreen();
    return;
  }
  if (document.activeElement !== canvas && document.activeElement !== document.body) {
    if (playerKey(event)) event.preventDefault();
    return;
  }
  event.preventDefault();
  if (startsSound) return;
  if (state.started && !state.paused) machine.key(decision);
}

function setPaused(paused) {
  if (!state.started || state.exitCode !== null) paused = false;
  state.paused = paused;
  sound.setPaused(paused);
  machine.setPaused(paused);
  $('pause').textContent = paused ? 'Go on' : 'Pause';
  $('pause').setAttribute('aria-pressed', String(paused));
  followShow();
}

// The song's map from the machine's walk: its position changes as triples
// (ms, order, row), and its end.
function songMap(triples, endMs, ends) {
  const starts = [];
  for (const [order, name] of kStretches) {
    for (let i = 0; i < triples.length; i += 3) {
      if (triples[i + 1] >= order) {
        if (starts.length === 0 || triples[i] > starts[starts.length - 1].ms) {
          starts.push({ ms: triples[i], name });
        }
        break;
      }
    }
  }
  state.song = { triples, endMs, ends, starts };
  timeline.setSong(endMs, ends, starts);
  followShow();
}

function positionAt(ms) {
  const t = state.song ? state.song.triples : null;
  if (!t || t.length === 0) return null;
  let low = 0, high = t.length / 3 - 1;
  while (low < high) {  // the last change at or before ms
    const mid = Math.ceil((low + high) / 2);
    if (t[3 * mid] <= ms) low = mid; else high = mid - 1;
  }
  return { order: t[3 * low + 1], row: t[3 * low + 2] };
}

const positionText = (where) => (where ? `order ${where.order}, row ${where.row}` : '');

// The timeline shows the sound being heard; at the timer's `tick`, only
// where no picture's frame has shown the clock's second yet (the order and
// row then wait for the next picture or second). `picture`: in the frame
// that shows one, where the order and row may wait a little (timeline.js).
function showPosition(tick = false, picture = false) {
  if (!machine || !state.started || state.seeking !== null) return;
  const song = state.song;
  let heard = machine.heardMachineMs(performance.now());
  if (heard === null) heard = state.exitCode !== null && song ? song.endMs : state.heardMs;
  if (heard === null) return;
  heard = Math.max(0, song ? Math.min(heard, song.endMs) : heard);
  state.heardMs = heard;
  state.where = positionAt(heard);
  if (!tick || !timeline.showsSecondOf(heard)) {
    timeline.show(heard, positionText(state.where), picture);
  }
}

// While the show plays, a timer looks again shortly after each of the
// clock's seconds; paused, or once the run has ended, nothing moves and
// nothing wakes the page.
let timelineTimer = 0;
function followShow(tick = false) {
  clearTimeout(timelineTimer);
  timelineTimer = 0;
  showPosition(tick);
  if (state.started && !state.paused && state.exitCode === null) {
    const intoSecond = (state.heardMs || 0) % 1000;
    timelineTimer = setTimeout(() => followShow(true), 1000 - intoSecond + kTimelineLateMs);
  }
}

// Moves the show to machine time `ms`: the machine runs again from its
// start to there, unseen and unheard, with the keys pressed before then.
function seekTo(ms) {
  if (!state.started || !machine) return;
  const end = state.song ? state.song.endMs : Infinity;
  ms = Math.max(0, Math.min(ms, end));
  setPaused(false);
  state.seeking = { target: ms, since: performance.now() };
  state.runs++;
  state.exitCode = null;
  $('again').hidden = true;
  screen.clear();
  timeline.show(ms, positionText(positionAt(ms)));
  machine.newRun(ms);
  followShow();
}

function seekArrived(ms) {
  if (!state.seeking) return;
  state.seeks.push({ target: state.seeking.target, arrivedMs: ms,
                     tookMs: performance.now() - state.seeking.since });
  state.seeking = null;
}

// Where the timeline's keys go: by seconds, to either end, or by part.
function seekKey(key) {
  const now = state.heardMs || 0;
  const starts = state.song ? state.song.starts.map((s) => s.ms) : [];
  const targets = {
    ArrowLeft: now - kSeekStepMs, ArrowRight: now + kSeekStepMs, j: now - kSeekStepMs,
    l: now + kSeekStepMs, Home: 0, End: state.song ? state.song.endMs : now,
    PageUp: [...starts].reverse().find((ms) => ms + 2000 <= now) || 0,
    PageDown: starts.find((ms) => ms > now),
  };
  if (!(key in targets) || targets[key] === undefined) return false;
  seekTo(targets[key]);
  return true;
}

function store(name, value) {
  try { localStorage.setItem(name, String(value)); } catch { /* private mode: not kept */ }
}

function stored(name) {
  try { return localStorage.getItem(name); } catch { return null; }
}

function setVolume(volume) {
  $('volume').value = String(volume);
  store(kStored.volume, volume);
  setMuted(false);
}

function setMuted(muted) {
  $('mute').classList.toggle('on', muted);
  $('mute').textContent = muted ? 'Sound on' : 'Sound off';
  $('mute').setAttribute('aria-pressed', String(muted));
  store(kStored.muted, muted);
  sound.setVolume(Number($('volume').value), muted);
}

function setCalm(calm) {
  $('calm').checked = calm;
  screen.calm = calm;
  store(kStored.calm, calm);
}

async function capture() {
  const png = await screen.capture();
  if (!png) return;
  state.captures++;
  const link = document.createElement('a');
  link.href = URL.createObjectURL(png);
  link.download = `quarrytone-${String(state.captures).padStart(4, '0')}.png`;
  document.body.appendChild(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(link.href), 10000);
}

// A tap on the screen is the show's key, a double tap full screen: a tap
// waits that long for a second one.
let tapTimer = 0;
function onTap(event) {
  if (event.pointerType === 'mouse') return;
  event.preventDefault();
  if (tapTimer) {
    clearTimeout(tapTimer);
    tapTimer = 0;
    toggleFullScreen();
    return;
  }
  const startsSound = state.started && sound.context !== null && !sound.running();
  sound.resume();
  tapTimer = setTimeout(() => {
    tapTimer = 0;
    state.taps++;
    if (state.started && !state.paused && !startsSound) machine.key(kTapKey);
  }, kDoubleTapMs);
}

function restorePreferences() {
  const volume = Number(stored(kStored.volume));
  if (stored(kStored.volume) !== null && Number.isFinite(volume)) {
    $('volume').value = String(Math.min(1, Math.max(0, volume)));
  }
  setMuted(stored(kStored.muted) === 'true');
  setCalm(stored(kStored.calm) === 'true');
}

function toggleFullScreen() {
  if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
  else stage.requestFullscreen().catch(() => {});
}

function wireControls() {
  document.addEventListener('keydown', onKey);
  document.addEventListener('pointerdown', () => { if (!state.paused) sound.resume(); });
  canvas.addEventListener('pointerup', onTap);
  canvas.addEventListener('dblclick', toggleFullScreen);
  $('pause').addEventListener('click', () => setPaused(!state.paused));
  $('mute').addEventListener('click', () => setMuted(!$('mute').classList.contains('on')));
  $('volume').addEventListener('input', () => setVolume(Number($('volume').value)));
  $('calm').addEventListener('change', () => setCalm($('calm').checked));
  $('capture').addEventListener('click', capture);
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
  $('warning').hidden = true;
  sound.resume();
  canvas.focus();
  machine.start();
  followShow();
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
  restorePreferences();
  if (sound.problem) say(sound.problem);
  $('warning').hidden = false;
  if (params.has('autostart')) {
    start();
    $('warning').hidden = false;
    setTimeout(() => { $('warning').hidden = true; }, kAutostartWarningMs);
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
    const song = state.song;
    return {
      ...state,
      // Without the song's map: its thousands of changes, copied out at every
      // look, cost a watching check more than the page's own work.
      song: song ? { endMs: song.endMs, ends: song.ends, starts: song.starts } : null,
      text: state.text,
      mode: screen.width === 320 ? '13h' : screen.width === 720 ? 'text' : 'none',
      picturesDrawn: screen.drawn,
      flashesShown: screen.flashes,
      timeline: timeline.status(),
      calm: screen.calm,
      warningShown: !$('warning').hidden,
      volume: Number($('volume').value),
      muted: $('mute').classList.contains('on'),
      soundGain: sound.gain ? sound.gain.gain.value : null,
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
