#!/usr/bin/env python3
"""quarrytone as a viewer sees it, under Xvfb with SDL's disk audio driver.

usage: window_show_check.py [--show-dir DIR] [--module FILE] [--pictures FILE]
                            [--screens DIR] [--cpu]

Runs the show in a virtual X display twice, from a folder of its own, on the
default show as the build made it (or on --module and --pictures). The first
run checks that the title names the song's position, presses a key in the
window and checks that the show then ends through the closing picture, the
fade-out and the 10-second hold on the credits, which stay until a second key
ends the program with status 0; the sound it played is compared with
quarrytone-record --wav of the same run (window_sound_match.py), and its
timing figures are printed. The second run takes the screenshots (a
screenshot holds up the X server for tens of milliseconds, which would show in
the first run's figures) into --screens (default: a folder in the system's
temporary folder, named at the end): the boot dialogue, a picture during the
show and, where openbox is installed (full screen needs a window manager), the
show in full screen after F11; it checks that F11 and Alt+Enter toggle full
screen, then closes the window and checks that the program ends at once.
With --cpu it also measures the CPU time of 60 seconds of the show next to
quarrytone-record's for the same 60 seconds.

Runs in real time (about a minute, two with --cpu). Prints "skipped: ..." and
exits 77 where Xvfb, xdotool, ImageMagick's import, xprop or a C compiler is
missing; exits 1 when a check fails.
"""
import argparse
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile
import time

HERE = pathlib.Path(__file__).resolve().parent
ROOT = HERE.parent.parent.parent
DEVICE_RATE = 48000  # what quarrytone asks of a device that names no rate of its own
KEY_AT = 12.0        # seconds into the first run
HOLD = 10.0          # the system's wait after the fade-out
CREDITS = "Quarrytone a Brindlemoor Production 1995."
SKIPPED = 77         # the exit status of a check that cannot run here

# Sends the window a close request as a window manager's close button does.
CLOSE_HELPER = r"""
#include <X11/Xlib.h>
#include <stdlib.h>
int main(int argc, char** argv) {
  Display* d = XOpenDisplay(NULL);
  if (!d || argc < 2) return 2;
  Window w = (Window)strtoul(argv[1], NULL, 0);
  XEvent e = {0};
  e.xclient.type = ClientMessage;
  e.xclient.window = w;
  e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = XInternAtom(d, "WM_DELETE_WINDOW", False);
  e.xclient.data.l[1] = CurrentTime;
  XSendEvent(d, w, False, NoEventMask, &e);
  XCloseDisplay(d);
  return 0;
}
"""

failures = []


def check(ok, what):
    print(("ok     " if ok else "FAILED ") + what)
    if not ok:
        failures.append(what)


class VirtualDisplay:
    def __enter__(self):
        read, write = os.pipe()
        self.server = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write), "-screen", "0", "1280x1024x24", "-nolisten",
             "tcp"], pass_fds=[write], stderr=subprocess.DEVNULL)
        os.close(write)
        with os.fdopen(read) as f:
            self.name = ":" + f.readline().strip()
        self.manager = None
        if shutil.which("openbox"):
            self.manager = subprocess.Popen(["openbox"], env=dict(os.environ, DISPLAY=self.name),
                                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            time.sleep(0.5)
        return self

    def __exit__(self, *_):
        for process in (self.manager, self.server):
            if process:
                process.terminate()
                process.wait()


class Show:
    """One run of quarrytone in the virtual display."""

    def __init__(self, args, display, work, name):
        self.out = work / f"{name}.out"
        self.err = work / f"{name}.err"
        self.sound = work / f"{name}.raw"
        env = dict(os.environ, DISPLAY=display, SDL_AUDIODRIVER="disk",
                   SDL_DISKAUDIOFILE=str(self.sound), QUARRYTONE_STATS="1")
        self.started = time.monotonic()
        with open(self.out, "wb") as out, open(self.err, "wb") as err:
            self.process = subprocess.Popen([str(args.show_dir / "quarrytone")] + files(args),
                                            cwd=work, env=env, stdin=subprocess.DEVNULL,
                                            stdout=out, stderr=err)
        self.env = env

    def elapsed(self):
        return time.monotonic() - self.started

    def wait_for_text(self, text, limit):
        while self.elapsed() < limit:
            if text in self.out.read_text(errors="replace"):
                return True
            time.sleep(0.002)
        return False

    def sleep_until(self, seconds):
        time.sleep(max(0.0, seconds - self.elapsed()))

    def window(self):
        for _ in range(200):
            found = subprocess.run(["xdotool", "search", "--name", "^Quarrytone"],
                                   env=self.env, capture_output=True, text=True).stdout.split()
            if found:
                return found[-1]
            time.sleep(0.01)
        return None

    def title(self, window):
        return subprocess.run(["xprop", "-id", window, "_NET_WM_NAME", "WM_NAME"],
                              env=self.env, capture_output=True, text=True).stdout.strip()

    def geometry(self, window):
        text = subprocess.run(["xdotool", "getwindowgeometry", window], env=self.env,
                              capture_output=True, text=True).stdout
        return text.split("Geometry:")[-1].strip()

    def screenshot(self, path):
        subprocess.run(["import", "-window", "root", str(path)], env=self.env, check=True)

    def wait(self, limit):
        try:
            return self.process.wait(timeout=limit)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
            return None


def files(args):
    named = []
    if args.module:
        named += ["--module", str(args.module)]
    if args.pictures:
        named += ["--pictures", str(args.pictures)]
    return named


def first_run(args, display, work):
    show = Show(args, display, work, "key")
    check(show.wait_for_text("RUN", 10), "the boot dialogue is printed on standard output")
    window = show.window()
    check(window is not None, 'a window titled "Quarrytone ..." is shown')
    show.sleep_until(KEY_AT - 2)
    title = show.title(window) if window else ""
    check(title.count("Quarrytone - order ") == 2,
          f"both of the window's names show the song's position ({title!r})")
    show.sleep_until(KEY_AT)
    subprocess.run(["xdotool", "key", "space"], env=show.env, check=True)
    pressed = show.elapsed()
    credits = show.wait_for_text(CREDITS, pressed + HOLD + 15)
    took = show.elapsed() - pressed
    # The hold is the machine's ten seconds; the machine may run a little ahead of the wall.
    check(credits and HOLD - 0.5 < took,
          f"after a key the show ends through the fade-out and the 10-second hold on the "
          f"credits ({took:.1f} s after the key)")
    time.sleep(0.5)
    check(show.process.poll() is None, "the window stays on the credits")
    subprocess.run(["xdotool", "key", "space"], env=show.env, check=True)
    status = show.wait(5)
    check(status == 0, f"a second key ends the program with status 0 (got {status})")
    text = show.out.read_text(errors="replace")
    check(text.rstrip("\n").endswith(CREDITS), "the credits line is the last text")
    print(show.err.read_text(errors="replace").strip())
    return show


def sound_matches(args, show, work):
    record = work / "record.wav"
    subprocess.run([str(args.show_dir / "quarrytone-record"), "--wav", str(record),
                    "--max-seconds", "5"] + files(args), cwd=work, stdout=subprocess.DEVNULL,
                   check=False)
    result = subprocess.run([sys.executable, str(HERE / "window_sound_match.py"),
                             str(show.sound), str(DEVICE_RATE), str(record)],
                            capture_output=True, text=True)
    print(result.stdout.strip())
    check(result.returncode == 0, "the first second of music matches the recorder's")


def toggle_full_screen(args, show, window, manager):
    if not manager:
        print("skipped: full screen (no window manager: openbox is not installed)")
        return
    if window is None:
        check(False, "full screen: no window to toggle")
        return
    windowed = show.geometry(window)
    for keys in ("F11", "alt+Return"):
        subprocess.run(["xdotool", "key", keys], env=show.env, check=True)
        time.sleep(0.7)
        full = show.geometry(window)
        if keys == "F11":
            show.screenshot(args.screens / "full-screen.png")
        subprocess.run(["xdotool", "key", keys], env=show.env, check=True)
        time.sleep(0.7)
        back = show.geometry(window)
        check(full == "1280x1024" and back == windowed,
              f"{keys} toggles full screen ({windowed} to {full} and back to {back})")


def second_run(args, display, work):
    helper = work / "close-window"
    subprocess.run(["cc", "-x", "c", "-", "-o", str(helper), "-lX11"], input=CLOSE_HELPER,
                   text=True, check=True)
    show = Show(args, display.name, work, "close")
    show.wait_for_text("LOADING", 10)  # the window is made before the machine starts
    window = show.window()
    show.wait_for_text("RUN", 10)
    show.screenshot(args.screens / "boot-dialogue.png")
    show.sleep_until(9.0)
    show.screenshot(args.screens / "show-picture.png")
    toggle_full_screen(args, show, window, display.manager)
    subprocess.run([str(helper), window or "0"], env=show.env, check=True)
    closed = show.elapsed()
    status = show.wait(5)
    took = show.elapsed() - closed
    check(status == 0 and took < 0.5,
          f"closing the window ends the program at once ({took * 1000:.0f} ms, status {status})")


def cpu_seconds(command, cwd, env):
    with tempfile.NamedTemporaryFile("r") as report:
        subprocess.run(["/usr/bin/time", "-f", "%U %S", "-o", report.name] + command, cwd=cwd,
                       env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
        user, system = (float(v) for v in report.read().split()[-2:])
        return user, system


def measure_cpu(args, display, work):
    env = dict(os.environ, DISPLAY=display, SDL_AUDIODRIVER="disk",
               SDL_DISKAUDIOFILE=str(work / "cpu.raw"))
    window = cpu_seconds(["timeout", "60", str(args.show_dir / "quarrytone")] + files(args),
                         work, env)
    record = cpu_seconds([str(args.show_dir / "quarrytone-record"), "--max-seconds", "60",
                          "--wav", str(work / "cpu.wav")] + files(args), work, env)
    print(f"CPU time of 60 s of the show: quarrytone {window[0]:.2f} s user + {window[1]:.2f} s "
          f"system; quarrytone-record {record[0]:.2f} s user + {record[1]:.2f} s system")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--show-dir", type=pathlib.Path, default=ROOT / "build/release/show")
    parser.add_argument("--module", type=pathlib.Path)
    parser.add_argument("--pictures", type=pathlib.Path)
    parser.add_argument("--screens", type=pathlib.Path,
                        default=pathlib.Path(tempfile.gettempdir()) / "quarrytone-window-screens")
    parser.add_argument("--cpu", action="store_true")
    args = parser.parse_args()
    args.show_dir = args.show_dir.resolve()
    # The default show as the build made it, not the show folder's files, which may be a user's.
    built = args.show_dir.parent / "assets"
    if args.module is None and (built / "song/speed-up.s3m").exists():
        args.module = built / "song/speed-up.s3m"
    if args.pictures is None and (built / "pictures/quarrytn.dat").exists():
        args.pictures = built / "pictures/quarrytn.dat"
    args.module = args.module and args.module.resolve()
    args.pictures = args.pictures and args.pictures.resolve()
    missing = [t for t in ("Xvfb", "xdotool", "import", "xprop", "cc") if not shutil.which(t)]
    if missing:
        print("skipped: not installed:", " ".join(missing))
        return SKIPPED
    if not (args.show_dir / "quarrytone").exists():
        print(f"skipped: no quarrytone in {args.show_dir}")
        return SKIPPED
    args.screens.mkdir(parents=True, exist_ok=True)
    with tempfile.TemporaryDirectory() as folder, VirtualDisplay() as display:
        work = pathlib.Path(folder)
        show = first_run(args, display.name, work)
        sound_matches(args, show, work)
        second_run(args, display, work)
        if args.cpu:
            measure_cpu(args, display.name, work)
    print(f"screenshots in {args.screens}")
    print("all checks passed" if not failures else f"{len(failures)} checks failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
