#!/usr/bin/env python3
"""The show's web page in Debian's headless Chromium: it loads without console
errors; with ?autostart the boot dialogue appears within a few seconds and then
mode 13h pictures; the strobe flashes at most three times a second with Calm,
more without; nothing in the document is laid out while the show plays; the
sound reaches the speakers at the card's rate with few under-runs; the
timeline seeks by click, drag and key; a key leads to the closing picture and,
after the hold, the credits; "Play again" starts a new run; a dropped module
starts a new run, files picked with the file button too, and a picture file
cut short stops the run with the system's message; a file far too large is
refused; where the autoplay rule holds the sound, ?autostart runs the show at
once and the first click brings its sound; where the worklet cannot run the
machine, it runs on the page's thread. Screenshots go to --screens.

With --cpu SECONDS it measures instead: the browser's CPU time over that much of
the show (by process and by thread) with the layouts and style recalculations
the page made meanwhile, and over as long on a page that only plays silence
through the same AudioWorklet ring (the browser's own floor), the page's
download size and the time from load to the first text; --trace SECONDS adds a
devtools trace's count of display frames, layouts and paints."""
import argparse
import base64
import gzip
import json
import os
import re
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from browser import (Browser, StaticServer, cpu_seconds, process_kind,  # noqa: E402
                     thread_cpu_seconds, wait_until)

PLAYING = ["--autoplay-policy=no-user-gesture-required"]
# The rule desktop browsers apply: no sound before the user does something.
GESTURE_FIRST = ["--autoplay-policy=document-user-activation-required"]
CREDITS = "Quarrytone a Brindlemoor Production 1995."
BOOT_TEXT = "SEARCHING FOR"

# The canvas as the page shows it: its size and a hash of its pixels.
CANVAS = """
const c = document.getElementById('screen');
const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
let h = 2166136261, lit = 0;
for (let i = 0; i < d.length; i += 4) {
  const v = d[i] | (d[i + 1] << 8) | (d[i + 2] << 16);
  h = Math.imul(h ^ v, 16777619) >>> 0;
  if (v !== 0) lit++;
}
return {width: c.width, height: c.height, hash: h, lit: lit};
"""


class Check:
    def __init__(self):
        self.failures = []
        self.results = {}

    def expect(self, ok, message):
        print(("ok   " if ok else "FAIL ") + message, flush=True)
        if not ok:
            self.failures.append(message)
        return ok


def status(b):
    return b.run("return window.quarrytone ? window.quarrytone.status() : null")


def wait_status(b, predicate, timeout, what):
    return wait_until(lambda: (lambda s: s if s and predicate(s) else None)(status(b)),
                      timeout, what=what)


def console_errors(b):
    return [e["message"] for e in b.console() if e.get("level") == "SEVERE"]


def check_boot_and_show(b, check, screens):
    s = wait_status(b, lambda s: BOOT_TEXT in s["text"] and s["mode"] == "text", 5,
                    "boot dialogue on a text screen")
    check.expect(True, f"boot dialogue after {s['firstTextMs']:.0f} ms from navigation")
    canvas = b.run(CANVAS)
    check.expect(canvas["width"] == 720 and canvas["lit"] > 0,
                 f"the text screen is drawn ({canvas['lit']} lit pixels of 720x400)")
    wait_status(b, lambda s: s["mode"] == "13h", 20, "mode 13h")
    hashes = set()
    for _ in range(6):
        time.sleep(0.5)
        canvas = b.run(CANVAS)
        hashes.add(canvas["hash"])
    check.expect(canvas["width"] == 320 and len(hashes) >= 3,
                 f"mode 13h pictures change ({len(hashes)} different in 3 s)")
    b.screenshot(os.path.join(screens, "web-show.png"))


def check_sound(b, check, path="audioworklet"):
    wait_status(b, lambda s: s["audio"]["cardRate"] > 0, 10, "sound")
    time.sleep(1)
    first = status(b)["audio"]
    check.expect(first["state"] == "running" and first["path"] == path,
                 f"sound through {first['path']}, context {first['state']} "
                 f"at {first['contextRate']} Hz")
    # With a worklet the machine runs on the audio thread, else on the page's.
    thread = status(b)["machineThread"]
    check.expect(thread == ("audio" if path == "audioworklet" else "page"),
                 f"the machine on the {thread} thread")
    start = time.monotonic()
    time.sleep(4)
    last = status(b)["audio"]
    seconds = time.monotonic() - start
    rate = (last["played"] - first["played"]) / seconds
    card = last["cardRate"]
    check.expect(card > 0 and abs(rate / card - 1) <= 0.15,
                 f"{rate:.0f} card frames played a second, card at {card:.0f} Hz")
    under = last["underruns"] - first["underruns"]
    check.expect(under <= 3, f"{under} under-runs in {seconds:.1f} s "
                 f"({last['underruns']} since the start)")
    check.expect(last["latencyMs"] is not None and last["latencyMs"] < 100,
                 f"latency {last['latencyMs']:.0f} ms")


# The page's own record of when it was frozen and resumed.
LIFECYCLE = """
window.lifecycle = [];
for (const name of ['freeze', 'resume']) {
  document.addEventListener(name, () => window.lifecycle.push([name, performance.now()]));
}
"""


def frozen_seconds(b):
    marks = dict(b.run("return window.lifecycle"))
    return (marks["resume"] - marks["freeze"]) / 1000 if len(marks) == 2 else 0


def check_held_up(b, check):
    """A page held up for seconds (a frozen background tab) gives that time up
    instead of racing through it afterwards, and keeps time while hidden.
    Chromium now and then resumes the page at once; the freeze is then tried
    again."""
    b.devtools("Page.enable")
    for _ in range(3):
        b.run(LIFECYCLE)
        before = status(b)["machineMs"]
        b.devtools("Page.setWebLifecycleState", {"state": "frozen"})
        time.sleep(3)
        b.devtools("Page.setWebLifecycleState", {"state": "active"})
        time.sleep(1)
        gained = (status(b)["machineMs"] - before) / 1000
        frozen = frozen_seconds(b)
        if frozen >= 2.5:
            break
    check.expect(frozen >= 2.5 and gained < 2.5,
                 f"after {frozen:.1f} s frozen and 1 s active the machine moved {gained:.1f} s")


def check_full_screen(b, check):
    b.click("#fullscreen")
    element = wait_until(lambda: b.run(
        "return document.fullscreenElement && document.fullscreenElement.id"), 3,
        what="full screen")
    check.expect(element == "stage", "the Full screen button shows the stage full screen")
    b.press("\ue03b")  # F11
    wait_until(lambda: b.run("return document.fullscreenElement === null"), 3,
               what="F11 to leave full screen")
    check.expect(True, "F11 leaves full screen")


def check_warning(b, check, screens=None):
    """The warning about flashing pictures before the first start (with
    ?autostart over the boot text)."""
    wait_status(b, lambda s: s["warningShown"], 5, "the flashing warning")
    check.expect(True, "the flashing warning is shown before the show")
    if screens:
        wait_status(b, lambda s: BOOT_TEXT in s["text"], 5, "the boot text under the warning")
        b.screenshot(os.path.join(screens, "web-warning.png"))


def check_warning_gone(b, check):
    wait_status(b, lambda s: not s["warningShown"], 10, "the warning gone after a few seconds")
    check.expect(True, "with ?autostart the warning goes after a few seconds")


def page_metrics(b):
    return {m["name"]: m["value"] for m in b.devtools("Performance.getMetrics")["metrics"]}


# Counts the timeline's redraws, which begin by clearing: the whole of it
# (from its left edge), or the order and row alone.
COUNT_TIMELINE_DRAWS = """
const clear = CanvasRenderingContext2D.prototype.clearRect;
window.timelineDraws = {whole: 0, where: 0};
CanvasRenderingContext2D.prototype.clearRect = function (x, ...rest) {
  clear.call(this, x, ...rest);
  if (this.canvas.id === 'seek') window.timelineDraws[x === 0 ? 'whole' : 'where']++;
};
"""


def check_still_document(b, check):
    """While the show plays the page's document stays as it is: the pictures
    and the timeline are drawn on canvases, and nothing is laid out again.
    The timeline is drawn whole once a second, the order and row, which change
    with nearly every picture, at most four times a second."""
    b.devtools("Performance.enable")
    b.run(COUNT_TIMELINE_DRAWS)
    before = page_metrics(b)
    time.sleep(3)
    after = page_metrics(b)
    draws = b.run("return window.timelineDraws")
    layouts = after["LayoutCount"] - before["LayoutCount"]
    recalcs = after["RecalcStyleCount"] - before["RecalcStyleCount"]
    check.expect(layouts == 0 and recalcs == 0 and status(b)["timeline"]["elapsed"] != "0:00",
                 f"while the show plays: {layouts:.0f} layouts and {recalcs:.0f} style "
                 "recalculations in 3 s")
    check.expect(1 <= draws["whole"] <= 4 and draws["where"] <= 13,
                 f"in 3 s the timeline was drawn {draws['whole']} times whole, the order and "
                 f"row alone {draws['where']} times")


# Marks the large changes of luminance between the pictures drawn on the
# screen, with their times, reckoned apart from the page's own calm mode: a
# quarter of the screen (every fourth pixel looked at) changing its relative
# luminance by a tenth of the range or more.
MARK_FLASHES = """
const linear = Float32Array.from({length: 256}, (_, c) => {
  const v = c / 255;
  return v <= 0.04045 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4;
});
const put = CanvasRenderingContext2D.prototype.putImageData;
let last = null;
window.flashTimes = [];
CanvasRenderingContext2D.prototype.putImageData = function (image, ...rest) {
  put.call(this, image, ...rest);
  if (this.canvas.id !== 'screen') return;
  const d = image.data, now = new Float32Array(d.length >> 4);
  for (let i = 0; i < now.length; i++) {
    const j = i << 4;
    now[i] = 0.2126 * linear[d[j]] + 0.7152 * linear[d[j + 1]] + 0.0722 * linear[d[j + 2]];
  }
  if (last && last.length === now.length) {
    let changed = 0;
    for (let i = 0; i < now.length; i++) if (Math.abs(now[i] - last[i]) >= 0.1) changed++;
    if (changed * 4 >= now.length) window.flashTimes.push(performance.now());
  }
  last = now;
};
"""


def most_flashes_in_a_second(b):
    times = b.run("const t = window.flashTimes; window.flashTimes = []; return t")
    # A picture is drawn in a display frame (60 a second): one may land a frame late.
    second = 1000 - 1000 / 60
    return max((sum(1 for u in times if t <= u < t + second) for t in times), default=0)


def check_calm_flashes(b, check):
    """In the opening strobe the screen flashes several times a second; with
    Calm, at most three times in any second, counted on the page."""
    b.run(MARK_FLASHES)
    time.sleep(4)
    exact = most_flashes_in_a_second(b)
    b.click("#calm")
    time.sleep(5)
    calm = most_flashes_in_a_second(b)
    b.click("#calm")
    b.run("document.getElementById('screen').focus()")
    check.expect(exact > 3 and 1 <= calm <= 3 and status(b)["mode"] == "13h",
                 f"the strobe: at most {exact} flashes in a second, with Calm {calm}")


def machine_advance(b, seconds):
    before = status(b)["machineMs"]
    time.sleep(seconds)
    return status(b)["machineMs"] - before


def check_controls(b, check, screens):
    """Pause, volume, mute and calm from the controls and the player's keys,
    remembered in the page's storage."""
    b.click("#pause")
    time.sleep(0.3)
    still = machine_advance(b, 1)
    check.expect(status(b)["paused"] and abs(still) < 60,
                 f"paused: the machine's time moved {still:.0f} ms in a second")
    b.screenshot(os.path.join(screens, "web-controls.png"))
    b.click("#pause")
    moving = machine_advance(b, 1)
    check.expect(not status(b)["paused"] and moving > 500,
                 f"going on: the machine's time moved {moving:.0f} ms in a second")
    # The player's keys where a button has the focus, not the screen.
    b.run("document.getElementById('mute').focus()")
    b.press("\ue015")  # Down
    b.press("\ue015")
    s = wait_status(b, lambda s: abs(s["volume"] - 0.8) < 1e-9, 3, "volume 0.8 after two Downs")
    time.sleep(0.2)
    gain = status(b)["soundGain"]
    check.expect(gain is not None and abs(gain - 0.8) < 0.02,
                 f"Down twice: volume {s['volume']:.1f}, the sound's gain {gain}")
    b.press("m")
    time.sleep(0.2)
    s = status(b)
    check.expect(s["muted"] and s["soundGain"] < 0.01, f"M mutes (gain {s['soundGain']})")
    b.press("m")
    b.click("#calm")
    stored = b.run("return [localStorage.getItem('quarrytone.volume'), "
                   "localStorage.getItem('quarrytone.muted'), localStorage.getItem('quarrytone.calm')]")
    check.expect(stored == ["0.8", "false", "true"] and status(b)["calm"],
                 f"volume, mute and calm remembered: {stored}")
    b.click("#calm")
    b.run("document.getElementById('screen').focus()")


def tap(b, css):
    box = b.run(f"const r = document.querySelector('{css}').getBoundingClientRect();"
                "return [r.x + r.width / 2, r.y + r.height / 2]")
    point = [{"x": box[0], "y": box[1]}]
    b.devtools("Input.dispatchTouchEvent", {"type": "touchStart", "touchPoints": point})
    b.devtools("Input.dispatchTouchEvent", {"type": "touchEnd", "touchPoints": []})


def check_tap_to_credits(b, check):
    """A tap on the screen is the show's key: the show ends."""
    wait_status(b, lambda s: s["mode"] == "13h", 20, "mode 13h before the tap")
    tap(b, "#screen")
    s = wait_status(b, lambda s: CREDITS in s["text"], 30, "the credits after a tap")
    check.expect(s["taps"] == 1 and s["exitCode"] == 0,
                 f"a tap ends the show ({s['taps']} tap, exit code {s['exitCode']})")


def check_failure_named(b, check):
    """A file the show cannot read: the page says which and why, as the
    native programs do."""
    b.run(DROP, "short.dat", base64.b64encode(b"not pictures at all").decode())
    s = wait_status(b, lambda s: s["exitCode"] not in (None, 0), 15, "the run's failure")
    failure = s["failure"] or ""
    check.expect("short.dat" in failure and "exit code" in failure,
                 f"the failure is named: {failure}")


# Where on the screen the timeline's track shows machine time arguments[0].
TRACK_POINT = """
const r = document.getElementById('seek').getBoundingClientRect();
const t = window.quarrytone.status().timeline;
return [r.left + t.track[0] + (t.track[1] - t.track[0]) * arguments[0] / t.max,
        r.top + r.height / 2];
"""


def seek(b, ms, dragged_from=None):
    """Moves the show with a click on the timeline, or a drag that ends
    there; returns the seeks the page made (one, where all is well)."""
    count = len(status(b)["seeks"])
    points = [b.run(TRACK_POINT, t) for t in ([dragged_from] if dragged_from else []) + [ms]]
    b.drag(points)
    wait_status(b, lambda s: len(s["seeks"]) > count, 10, f"the seek to {ms / 1000:.0f} s")
    time.sleep(0.2)  # time for a second one, where a drag makes more
    return status(b)["seeks"][count:]


def check_timeline(b, check, screens):
    """The timeline: the song's length and its parts before the end, seeks
    by click and by key that land where they were sent, in time."""
    t = wait_status(b, lambda s: s["timeline"]["max"] > 0, 5, "the song's length")["timeline"]
    check.expect(t["max"] > 200000 and t["marks"] == 8 and "loops" not in t["total"],
                 f"the timeline knows the length before the end: {t['total']}, {t['marks']} marks")
    took = []
    # Clicks, and a drag that seeks once, where it is let go.
    for target, dragged_from in ((30000, None), (90000, None), (150000, None), (215000, 100000),
                                 (60000, None)):
        made = seek(b, target, dragged_from)
        took.append(made[-1]["tookMs"])
        time.sleep(1.5)
        s = status(b)
        heard = s["heardMs"] or 0
        how = f"a drag from {dragged_from / 1000:.0f} s" if dragged_from else "a click"
        check.expect(len(made) == 1 and abs(made[0]["target"] - target) <= 1000
                     and abs(heard - target - 1500) < 1500 and s["mode"] == "13h",
                     f"{how} at {target / 1000:.0f} s: {len(made)} seek to "
                     f"{made[-1]['target']} ms in {took[-1]:.0f} ms; heard {heard / 1000:.1f} s "
                     f"later, {s['timeline']['elapsed']}, {s['timeline']['where']}")
    check.expect(max(took) <= 1500, f"the longest seek took {max(took):.0f} ms")
    b.screenshot(os.path.join(screens, "web-timeline.png"))
    before = status(b)["heardMs"]
    b.run("document.getElementById('seek').focus()")
    count = len(status(b)["seeks"])
    b.press("\ue00f")  # Page Down: the next part
    s = wait_status(b, lambda s: len(s["seeks"]) > count, 10, "a seek by Page Down")
    check.expect(s["seeks"][-1]["target"] > before, "Page Down on the timeline goes to the next part")
    b.run("document.getElementById('screen').focus()")


def check_key_then_seek_back(b, check):
    """A key ends the show; a seek to before it plays on as if it had not come."""
    b.run("document.getElementById('screen').focus()")
    b.press(" ")
    time.sleep(1.5)
    seek(b, 40000)
    time.sleep(3)
    s = status(b)
    where = s["timeline"]["where"]
    check.expect(s["exitCode"] is None and "order 63" not in where,
                 f"a seek to before the key plays on: {where}")


def check_key_to_credits(b, check, screens):
    b.run("document.getElementById('screen').focus()")
    b.press(" ")
    # The closing picture: the show stops changing pictures while the voices fade.
    def steady():
        one = b.run(CANVAS)
        time.sleep(1)
        two = b.run(CANVAS)
        return two if one["hash"] == two["hash"] and two["width"] == 320 else None
    wait_until(steady, 10, interval=0, what="a steady closing picture")
    check.expect(True, "after the key the closing picture stays")
    b.screenshot(os.path.join(screens, "web-closing.png"))
    s = wait_status(b, lambda s: CREDITS in s["text"] and s["mode"] == "text", 25,
                    "the credits text screen")
    check.expect(s["exitCode"] == 0, f"credits on the text screen, exit code {s['exitCode']}")
    b.screenshot(os.path.join(screens, "web-credits.png"))


def check_play_again(b, check):
    runs = status(b)["runs"]
    wait_until(lambda: b.run("return !document.getElementById('again').hidden"), 3,
               what="a Play again button after the end")
    b.click("#again")
    s = wait_status(b, lambda s: s["runs"] == runs + 1 and BOOT_TEXT in s["text"], 5,
                    "a new run after Play again")
    check.expect(s["exitCode"] is None and b.run("return document.getElementById('again').hidden"),
                 f"Play again starts run {s['runs']} with the same files")


# A drop as the browser makes it from a file dragged onto the page.
DROP = """
const [name, data] = arguments;
const bytes = Uint8Array.from(atob(data), (c) => c.charCodeAt(0));
const transfer = new DataTransfer();
transfer.items.add(new File([bytes], name));
document.getElementById('stage').dispatchEvent(
    new DragEvent('drop', {dataTransfer: transfer, bubbles: true, cancelable: true}));
"""


def check_drop(b, check, module):
    runs = status(b)["runs"]
    with open(module, "rb") as f:
        data = base64.b64encode(f.read()).decode()
    name = os.path.basename(module)
    b.run(DROP, name, data)
    s = wait_status(b, lambda s: s["runs"] == runs + 1 and BOOT_TEXT in s["text"], 5,
                    "a new run after the drop")
    check.expect(s["module"] == name, f"a dropped {name} starts run {s['runs']}")
    wait_status(b, lambda s: s["mode"] == "13h", 20, "mode 13h with the dropped module")
    check.expect(True, "the dropped module plays")


def check_chosen_files(b, check, site):
    """Files picked with the file button: a picture file cut short stops the run
    with the system's own message; the module and a good picture file picked
    together then start a new run that plays."""
    with tempfile.TemporaryDirectory(prefix="quarrytone-files-") as folder:
        with open(os.path.join(site, "quarrytn.dat"), "rb") as f:
            pictures = f.read()
        short = os.path.join(folder, "short.dat")
        with open(short, "wb") as f:
            f.write(pictures[:1000])
        runs = status(b)["runs"]
        b.choose_files("#files", [short])
        s = wait_status(b, lambda s: s["runs"] == runs + 1 and s["exitCode"] is not None, 10,
                        "the end of the run with a short picture file")
        said = b.run("return document.getElementById('status').textContent")
        check.expect(s["exitCode"] != 0 and "Runtime error" in s["text"] and s["mode"] == "text"
                     and str(s["exitCode"]) in said,
                     f"a short picture file stops the run: exit code {s['exitCode']}, "
                     f"{s['text'].splitlines()[-1]!r}")
        b.choose_files("#files", [os.path.join(site, "speed-up.s3m"),
                                  os.path.join(site, "quarrytn.dat")])
        s = wait_status(b, lambda s: s["runs"] == runs + 2 and s["mode"] == "13h", 20,
                        "mode 13h with the chosen files")
        check.expect(s["module"] == "speed-up.s3m" and s["pictures"] == "quarrytn.dat",
                     f"the chosen module and pictures play in run {s['runs']}")


# A file far too large for a module or picture file, dropped by mistake.
DROP_LARGE = """
const transfer = new DataTransfer();
transfer.items.add(new File([new Uint8Array(17 * 1048576)], 'film.dat'));
document.getElementById('stage').dispatchEvent(
    new DragEvent('drop', {dataTransfer: transfer, bubbles: true, cancelable: true}));
"""


def check_large_drop(b, check):
    before = status(b)
    b.run(DROP_LARGE)
    said = wait_until(lambda: (lambda t: t if t.startswith("Not used") else None)(
        b.run("return document.getElementById('status').textContent")), 5, what="a refusal")
    time.sleep(0.5)
    after = status(b)
    check.expect(after["runs"] == before["runs"] and after["pictures"] == before["pictures"]
                 and after["machineMs"] > before["machineMs"],
                 f"a 17 MiB drop is refused and the show plays on: {said!r}")


# The page has chosen how to start: the start button shown, or the show started.
SHOWN_OR_STARTED = "return !document.getElementById('start').hidden || " \
                   "(window.quarrytone !== undefined && window.quarrytone.status().started)"


def check_start_button(b, check, screens):
    shown = b.run("return !document.getElementById('start').hidden")
    s = status(b)
    check.expect(shown and not s["started"] and s["audio"]["state"] == "suspended",
                 f"before a gesture: start button shown, sound {s['audio']['state']}")
    b.click("#start")
    s = wait_status(b, lambda s: s["started"] and BOOT_TEXT in s["text"], 5, "a start")
    b.screenshot(os.path.join(screens, "web-boot.png"))  # the warning gone with the click
    s = wait_status(b, lambda s: s["audio"]["state"] == "running", 5, "sound after the click")
    check.expect(True, "the start button starts the show with sound")


def check_autostart_held(b, check):
    """?autostart where the autoplay rule holds the sound: the show runs on the
    page's thread without it, and the sound joins at the first click."""
    s = wait_status(b, lambda s: BOOT_TEXT in s["text"], 5, "boot dialogue before a gesture")
    check.expect(s["machineThread"] == "page" and s["audio"]["state"] == "suspended",
                 f"held sound: the show started on the {s['machineThread']} thread, "
                 f"sound {s['audio']['state']}")
    b.click("#screen")
    wait_status(b, lambda s: s["audio"]["state"] == "running" and s["audio"]["cardRate"] > 0,
                5, "sound after the first click")
    check.expect(True, "the first click starts the sound of a show already running")


def sound_held(b):
    wait_until(lambda: b.run(SHOWN_OR_STARTED), 10, what="the page loaded")
    return status(b)["audio"]["state"] == "suspended"


# A browser whose worklet cannot take the machine's compiled code: the worklet
# gets bytes that are no WebAssembly at all.
UNUSABLE_WORKLET = """
const RealNode = AudioWorkletNode;
window.AudioWorkletNode = class extends RealNode {
  constructor(context, name, options) {
    if (name === 'quarrytone-machine') {
      options = {...options,
                 processorOptions: {...options.processorOptions, wasm: new Uint8Array(8)}};
    }
    super(context, name, options);
  }
};
"""


def check_machine_moved_to_page(b, check):
    s = wait_status(b, lambda s: BOOT_TEXT in s["text"], 10, "boot dialogue after the move")
    check.expect(s["machineThread"] == "page",
                 f"a worklet that cannot run the machine: it runs on the {s['machineThread']} thread")
    s = wait_status(b, lambda s: s["audio"]["cardRate"] > 0 and s["audio"]["played"] > 0, 10,
                    "sound after the move")
    check.expect(s["audio"]["path"] == "audioworklet",
                 f"its sound through the ring's {s['audio']['path']}")


def session(check, url, flags, steps, needs_held_sound=False, before_load=None):
    """Runs steps(b) on the page in a new browser, then checks its console.
    With needs_held_sound the steps need the autoplay rule to hold the sound
    until a gesture; now and then Chromium lets a new page's sound start at
    once even so, and the steps are then tried in a new browser."""
    for _ in range(3):
        with Browser(flags) as b:
            if before_load:
                b.devtools("Page.addScriptToEvaluateOnNewDocument", {"source": before_load})
            b.open(url)
            try:
                if needs_held_sound and not sound_held(b):
                    print("note: Chromium let the sound start without a gesture; "
                          "trying a new browser", flush=True)
                    continue
                steps(b)
            except TimeoutError as e:
                check.expect(False, str(e))
            errors = console_errors(b)
            check.expect(not errors, "no console errors" + "".join("\n  " + e for e in errors))
            return
    check.expect(False, "three browsers in a row let the sound start without a gesture")


def run_checks(url, site, screens, module):
    check = Check()

    def whole_show(b):
        check_warning(b, check, screens)
        check_boot_and_show(b, check, screens)
        check_warning_gone(b, check)
        check_calm_flashes(b, check)
        check_still_document(b, check)
        check_sound(b, check)
        check_controls(b, check, screens)
        check_timeline(b, check, screens)
        check_key_then_seek_back(b, check)
        check_full_screen(b, check)
        check_key_to_credits(b, check, screens)
        check_play_again(b, check)
        check_drop(b, check, module)

    session(check, url + "?autostart", PLAYING, whole_show)
    def started_by_hand(b):
        check_warning(b, check)
        check_start_button(b, check, screens)
        check_chosen_files(b, check, site)
        check_held_up(b, check)  # last: the page stays hidden after it

    session(check, url, GESTURE_FIRST, started_by_hand, needs_held_sound=True)
    def fallback_sound(b):
        check_sound(b, check, "scriptprocessor")
        check_large_drop(b, check)
        check_drop(b, check, module)  # during the show, where the run is cut short
        check_tap_to_credits(b, check)
        check_failure_named(b, check)

    session(check, url + "?autostart&audio=scriptprocessor", PLAYING, fallback_sound)
    session(check, url + "?autostart", GESTURE_FIRST, lambda b: check_autostart_held(b, check),
            needs_held_sound=True)
    session(check, url + "?autostart", PLAYING, lambda b: check_machine_moved_to_page(b, check),
            before_load=UNUSABLE_WORKLET)
    return check


def page_size(site):
    """Each file's size, and gzip's size of it (what a web host that packs sends)."""
    sizes = {}
    for name in sorted(os.listdir(site)):
        with open(os.path.join(site, name), "rb") as f:
            data = f.read()
        sizes[name] = [len(data), len(gzip.compress(data, 9))]
    return sizes


def cpu_over(b, seconds, sample=lambda: None):
    """CPU percent of one core by kind of browser process over `seconds`, and
    sample() taken every second meanwhile. Each process is read every second:
    one that ends keeps what it used until its last reading, and one that
    starts counts from zero, so no kind's figure can fall below zero."""
    kinds, first, last = {}, {}, {}

    def read(at_start=False):
        for pid in b.processes():
            if pid not in kinds:
                kinds[pid] = process_kind(pid)
                first[pid] = cpu_seconds([pid]) if at_start else 0.0
            last[pid] = cpu_seconds([pid]) or last.get(pid, 0.0)

    read(at_start=True)
    start, samples = time.monotonic(), []
    while time.monotonic() - start < seconds:
        time.sleep(min(1, seconds - (time.monotonic() - start)))
        read()
        samples.append(sample())
    wall = time.monotonic() - start
    used = {}
    for pid, kind in kinds.items():
        used[kind] = used.get(kind, 0.0) + max(0.0, last[pid] - first[pid])
    used = {k: round(100 * u / wall, 1) for k, u in used.items()}
    return {k: u for k, u in used.items() if u}, wall, samples


# The floor under any page that plays through an AudioWorklet: silence from
# the same ring, nothing else on the page.
SILENT_PAGE = """<!doctype html><meta charset="utf-8"><title>silence</title><script>
(async () => {
  const context = new AudioContext({latencyHint: 'interactive'});
  await context.audioWorklet.addModule('sound-ring.js');
  const node = new AudioWorkletNode(context, 'sound-ring',
                                    {numberOfInputs: 0, outputChannelCount: [2]});
  node.port.onmessage = () => {};
  node.connect(context.destination);
  window.playing = true;
})();
</script>"""


def silent_worklet_cpu(serve, site, seconds):
    with tempfile.TemporaryDirectory(prefix="quarrytone-silence-") as folder:
        with open(os.path.join(site, "sound-ring.js"), "rb") as f:
            ring = f.read()
        with open(os.path.join(folder, "sound-ring.js"), "wb") as f:
            f.write(ring)
        with open(os.path.join(folder, "index.html"), "w") as f:
            f.write(SILENT_PAGE)
        with StaticServer(serve, folder) as server, Browser(PLAYING) as b:
            b.open(server.url)
            wait_until(lambda: b.run("return window.playing === true"), 10, what="silence")
            used, _, _ = cpu_over(b, seconds)
    return used


def by_thread(before, after, wall):
    """CPU percent of one core by kind of process and thread name, for the
    threads that used a tenth of a point or more."""
    used = {}
    for key, seconds in after.items():
        name = f"{key[2]}: {key[3]}"
        used[name] = used.get(name, 0.0) + seconds - before.get(key, 0.0)
    return {k: round(100 * u / wall, 1) for k, u in sorted(used.items(), key=lambda i: -i[1])
            if 100 * u / wall >= 0.1}


# What a display frame costs the page, in the trace's events.
TRACED = {"main_thread_frames": "BeginMainThreadFrame", "frames_drawn": "DrawFrame",
          "style_recalcs": "UpdateLayoutTree", "layouts": "Layout", "paints": "Paint"}


def traced(url, seconds, query):
    """The trace's count of frames, layouts and paints over `seconds` of
    the show, from 13h on, in a browser of its own (tracing costs CPU)."""
    with Browser(PLAYING, trace_categories="devtools.timeline,"
                 "disabled-by-default-devtools.timeline.frame") as b:
        b.open(url + "?autostart" + (f"&{query}" if query else ""))
        wait_status(b, lambda s: s["mode"] == "13h", 20, "mode 13h")
        first = status(b)
        b.run("console.timeStamp('measured-from')")
        time.sleep(seconds)
        b.run("console.timeStamp('measured-to')")
        last = status(b)
        events = b.trace()
    marks = {e["args"]["data"].get("message"): e["ts"] for e in events
             if e.get("name") == "TimeStamp" and "data" in e.get("args", {})}
    begin, end = marks["measured-from"], marks["measured-to"]
    inside = [e["name"] for e in events if begin <= e.get("ts", 0) <= end and e.get("ph") != "E"]
    counts = {k: inside.count(name) for k, name in TRACED.items()}
    counts["pictures_drawn"] = last["picturesDrawn"] - first["picturesDrawn"]
    counts["seconds"] = round((end - begin) / 1e6, 1)
    return counts


def measure(url, serve, site, seconds, query, trace_seconds):
    with Browser(PLAYING) as b:
        b.open(url + "?autostart" + (f"&{query}" if query else ""))
        s = wait_status(b, lambda s: s["mode"] == "13h", 20, "mode 13h")
        first = status(b)
        b.devtools("Performance.enable")
        metrics, threads = page_metrics(b), thread_cpu_seconds(b.processes())
        used, wall, latencies = cpu_over(b, seconds,
                                         lambda: status(b)["audio"]["latencyMs"] or 0)
        threads = by_thread(threads, thread_cpu_seconds(b.processes()), wall)
        metrics = {k: v - metrics[k] for k, v in page_metrics(b).items() if k in metrics}
        last = status(b)
    silent = silent_worklet_cpu(serve, site, seconds)
    sizes = page_size(site)
    return {
        "cpu_percent_of_one_core": round(sum(used.values()), 1),
        "cpu_percent_by_process": used,
        "cpu_percent_by_thread": threads,
        "layouts": metrics["LayoutCount"],
        "style_recalcs": metrics["RecalcStyleCount"],
        "main_thread_task_seconds": round(metrics["TaskDuration"], 2),
        **({"traced": traced(url, trace_seconds, query)} if trace_seconds else {}),
        "silent_worklet_page_cpu_percent": round(sum(silent.values()), 1),
        "silent_worklet_page_by_process": silent,
        "machine_percent": round(100 * (last["machineBusyMs"] - first["machineBusyMs"])
                                 / 1000 / wall, 1),
        "pictures_drawn_per_second": round((last["picturesDrawn"] - first["picturesDrawn"])
                                           / wall, 1),
        "seconds": round(wall, 1),
        "first_text_ms": round(s["firstTextMs"]),
        "underruns": last["audio"]["underruns"],
        "latency_ms_least_median_most": [round(min(latencies)),
                                         round(sorted(latencies)[len(latencies) // 2]),
                                         round(max(latencies))],
        "bytes_and_gzipped": sizes,
        "total_bytes": sum(s[0] for s in sizes.values()),
        "total_gzipped": sum(s[1] for s in sizes.values()),
    }


def check_version(url, check, version):
    with Browser() as b:
        b.open(url)
        shown = wait_until(lambda: b.run("return document.getElementById('version')"
                                         ".textContent") or None, 10, what="the version")
        found = re.match(r"^Quarrytone (\S+) \(commit (\S+)\)$", shown)
        check.expect(found is not None and found.group(1) == version
                     and found.group(2) != "unknown", f"the page's bar shows {shown!r}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--site", required=True, help="the built page (build/web)")
    parser.add_argument("--serve", required=True, help="the page's server (serve.py)")
    parser.add_argument("--screens", help="folder for the screenshots")
    parser.add_argument("--module", help="an S3M module to drop on the page")
    parser.add_argument("--cpu", type=float, metavar="SECONDS",
                        help="measure CPU, size and start-up instead of checking")
    parser.add_argument("--query", help="with --cpu: more of the page's URL options, "
                        "such as machine=page")
    parser.add_argument("--trace", type=float, metavar="SECONDS",
                        help="with --cpu: count frames, layouts and paints over this much of "
                        "the show in a devtools trace")
    parser.add_argument("--root", help="serve this folder, which holds --site in a sub-folder, "
                        "and open the page there")
    parser.add_argument("--version", help="the project's version, which the page's bar must "
                        "show with its commit")
    args = parser.parse_args()
    served = args.root or args.site
    with StaticServer(args.serve, served) as server:
        if args.root:
            server.url += os.path.relpath(args.site, args.root).replace(os.sep, "/") + "/"
        if args.cpu:
            print(json.dumps(measure(server.url, args.serve, args.site, args.cpu, args.query,
                                     args.trace), indent=2))
            return 0
        screens = args.screens or os.getcwd()
        os.makedirs(screens, exist_ok=True)
        module = args.module or os.path.join(args.site, "speed-up.s3m")
        check = run_checks(server.url, args.site, screens, module)
        if args.version:
            check_version(server.url, check, args.version)
    print(f"{len(check.failures)} of the page's checks failed" if check.failures
          else "the page passed every check")
    return 1 if check.failures else 0


if __name__ == "__main__":
    sys.exit(main())
