#!/usr/bin/env python3
"""scripts/dosbox-run as a user meets it: --help gives its usage once; a
program DOS cannot load is a failure with a line that says so; the output
comes as UTF-8 with LF (the DOS bytes with --raw); and with --display (under
an Xvfb of its own) mode 13h is doubled at 4:3 and the window stays on the
credits until a key pressed after the show ended.

usage: dosbox_run_check.py QUARRYTN.EXE QUARRYTN.DAT
Exit status 0 when every case holds, 1 when one does not."""
import os
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import s3m_fixture  # noqa: E402
from dosbox_checks import VirtualDisplay  # noqa: E402
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from check_lines import Check  # noqa: E402

DOSBOX_RUN = os.path.join(HERE, "..", "..", "scripts", "dosbox-run")
NOT_LOADED = 126
FILE_NOT_FOUND = 2
MODE_13H_WINDOW = "640x480"  # 320x200 doubled, at 4:3
# The short song closes at about 9 s and its closing picture holds 10 s.
SHOW_OVER_S = 30
POLL_S = 0.2



def run(*args, timeout=60):
    return subprocess.run([sys.executable, DOSBOX_RUN, "--timeout", "30", *args],
                          capture_output=True, timeout=timeout)


def check_headless(check, exe):
    helped = subprocess.run([sys.executable, DOSBOX_RUN, "--help"], capture_output=True,
                            text=True)
    check.expect(helped.returncode == 0 and helped.stdout.count("usage:") == 1,
                 "--help gives its usage once")
    held = run("--hold", "510", exe, "-", "-")
    check.expect(held.returncode == NOT_LOADED and held.stdout == b""
                 and b"DOS could not load QUARRYTN.EXE" in held.stderr,
                 f"--hold 510: status {held.returncode}, {held.stderr.decode().strip()!r}")
    text = run(exe, "-", "-")
    check.expect(text.returncode == FILE_NOT_FOUND and "L\u00c5MER".encode() in text.stdout
                 and b"\r" not in text.stdout, "the output as UTF-8 with LF line ends")
    raw = run("--raw", exe, "-", "-")
    check.expect(raw.returncode == FILE_NOT_FOUND and b"L\x8fMER" in raw.stdout
                 and b"\r\n" in raw.stdout, "--raw: code page 437 with CR LF as DOS wrote it")


def check_display(check, exe, pictures, work):
    if not (shutil.which("Xvfb") and shutil.which("xdotool")):
        print("skip --display: Xvfb or xdotool missing")
        return
    song = os.path.join(work, "song.s3m")
    with open(song, "wb") as f:
        f.write(s3m_fixture.short_song())
    with VirtualDisplay() as display:
        env = dict(os.environ, DISPLAY=display.name)
        helper = subprocess.Popen([sys.executable, DOSBOX_RUN, "--display", display.name,
                                   "--timeout", "120", exe, song, pictures],
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            window, sizes = None, set()
            started = time.monotonic()
            while time.monotonic() - started < SHOW_OVER_S / 2 and MODE_13H_WINDOW not in sizes:
                found = subprocess.run(["xdotool", "search", "--name", "DOSBox"], env=env,
                                       capture_output=True, text=True).stdout.split()
                if found:
                    window = found[0]
                    shape = subprocess.run(["xdotool", "getwindowgeometry", window], env=env,
                                           capture_output=True, text=True).stdout
                    sizes |= {w.strip() for w in shape.split("Geometry:")[1:]}
                time.sleep(POLL_S)
            check.expect(MODE_13H_WINDOW in sizes, f"mode 13h in a {MODE_13H_WINDOW} window "
                         f"(seen: {', '.join(sorted(sizes)) or 'no window'})")
            if window is None:
                return

            def key():
                subprocess.run(["xdotool", "windowfocus", "--sync", window, "key", "space"],
                               env=env, capture_output=True, timeout=10)

            key()  # ends the show; it stays in the key buffer
            time.sleep(max(SHOW_OVER_S - (time.monotonic() - started), 0))
            check.expect(helper.poll() is None,
                         f"DOSBox still open on the credits {SHOW_OVER_S} s in")
            key()
            try:
                status = helper.wait(timeout=15)
            except subprocess.TimeoutExpired:
                status = None
            check.expect(status == 0, f"a key then closes it: status {status}")
        finally:
            if helper.poll() is None:
                helper.kill()
                helper.wait()


def main(argv):
    exe, pictures = (os.path.abspath(a) for a in argv)
    check = Check()
    work = tempfile.mkdtemp(prefix="dosbox-run-check-")
    try:
        check_headless(check, exe)
        check_display(check, exe, pictures, work)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return 1 if check.failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
