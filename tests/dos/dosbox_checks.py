#!/usr/bin/env python3
"""QUARRYTN.EXE in DOSBox against quarrytone-record on the same files.

usage: dosbox_checks.py CHECK --exe QUARRYTN.EXE --record quarrytone-record
                        --pictures quarrytn.dat [--keep DIR] [--module FILE]

CHECK is one of:
  failures  every load failure: the same console text and exit code
  normal    the short song to its closing position: boot dialogue, credits, 0
  sound     the card's sound of the short song (DOSBox's own capture, under
            Xvfb): pitches, onsets, envelope
  closing   the closing picture on DOSBox's screen (a screenshot under Xvfb)
            against the recorder's frame, pixel by pixel in palette indices
            (the flash colour is a random pick, how many are picked depends
            on timing)
  memory    not a check but figures: the conventional memory the show needs
            in DOSBox (the most that LOADFIX can hold back with the show still
            loading) against the recorder's heap and the program's own block
            (the short song, or --module FILE)

The console text of DOS (code page 437, CR LF) is compared as the recorder
mirrors it (UTF-8, LF). Exit status 0 when every case agrees, 1 when one
does not, 2 when a program could not be run.
"""
import argparse
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import wave

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import indexed_png  # noqa: E402
import s3m_fixture  # noqa: E402
import sound_compare  # noqa: E402

DOSBOX_RUN = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts",
                          "dosbox-run")
MODULE_NAME = "speed-up.s3m"
PICTURES_NAME = "quarrytn.dat"
PICTURE_BLOCK, PALETTE, IMAGE = 50001, 768, 64000
# The short song shows its closing picture from about 8 s into the run until
# the hold ends 10 s later; DOSBox itself takes about a second to start.
CLOSING_SCREENSHOT_AT = 14
SCREEN = (320, 200)
CREDITS = b"Quarrytone a Brindlemoor Production 1995.\n"
BOOT_START = "LOAD\"L\u00c5MER\",8,1:LOAD\n\nSEARCHING FOR L\u00c5MER\nLOADING\n".encode()
BOOT_END = b"READY.\nRUN\n\n"
IMAGE_BUFFER = 64000  # the first heap block; without it, exit 203
SAMPLE_BUFFER = 64002  # the last, returned at the end of loading
PARAGRAPH = 16
PSP = 256
KIB = 1024
# Exit 7 (more than 16 channels) comes after the module, its samples and the
# pictures are loaded: a run that ends so got all the memory loading takes.
LOADED = 7


def as_recorded(dos_bytes):
    """DOS standard output as the recorder prints the same console text."""
    return dos_bytes.decode("cp437").replace("\r\n", "\n").encode("utf-8")


class Runner:
    def __init__(self, args, work):
        self.args = args
        self.work = work
        self.count = 0
        # A copy of the recorder with no show beside it: like DOS, it reads
        # only the run folder's files, and a missing one fails.
        self.recorder = os.path.join(work, "bin", "quarrytone-record")
        os.makedirs(os.path.dirname(self.recorder))
        shutil.copy2(args.record, self.recorder)

    def folder(self, module, pictures):
        self.count += 1
        path = os.path.join(self.work, f"run{self.count:02d}")
        os.makedirs(path)
        for data, name in ((module, MODULE_NAME), (pictures, PICTURES_NAME)):
            if data is not None:
                with open(os.path.join(path, name), "wb") as f:
                    f.write(data)
        return path

    def record(self, folder, options=(), timeout=120):
        result = subprocess.run([self.recorder, *options], cwd=folder,
                                capture_output=True, timeout=timeout)
        return result.stdout, result.returncode

    def dosbox(self, folder, options=(), timeout=30):
        text, code, _ = self.dosbox_with_log(folder, options, timeout)
        return text, code

    def dosbox_with_log(self, folder, options=(), timeout=30):
        """Also the harness's standard error (where --free-memory reports)."""
        files = [os.path.join(folder, name) for name in (MODULE_NAME, PICTURES_NAME)]
        files = [f if os.path.exists(f) else "-" for f in files]
        keep = ["--keep", os.path.join(self.args.keep, os.path.basename(folder))] \
            if self.args.keep else []
        # The DOS bytes as they are, and DOSBox closed as the program ends.
        wait = ["--no-wait"] if "--display" in options else []
        result = subprocess.run([sys.executable, DOSBOX_RUN, "--raw", *wait, "--timeout",
                                 str(timeout), *keep, *options, self.args.exe, *files],
                                capture_output=True,
                                timeout=timeout + 30)
        return as_recorded(result.stdout), result.returncode, result.stderr.decode()

    def free_memory(self, hold=0):
        """DOSBox's free conventional memory in KiB (its MEM) after holding
        back hold KiB, and the show's exit code in a run with no files."""
        _, code, log = self.dosbox_with_log(self.folder(None, None),
                                            ["--free-memory", "--hold", str(hold)])
        found = re.search(r"(\d+) Kb free conventional memory", log)
        return (int(found.group(1)) if found else None), code


def program_block(exe):
    """The bytes DOS gives QUARRYTN.EXE itself: its PSP, the load image and
    the extra paragraphs the header asks for (the least and the most are the
    same)."""
    with open(exe, "rb") as f:
        _, last, pages, _, header, minimum, _ = struct.unpack("<2s6H", f.read(14))
    image = (pages - 1) * 512 + last if last else pages * 512
    return PSP + image - header * PARAGRAPH + minimum * PARAGRAPH


def failure_cases(pictures, hold_for):
    """hold_for(heap): the KiB DOSBox's LOADFIX holds back so that the show
    finds about that many bytes of heap."""
    song = s3m_fixture.short_song()
    # Heaps well inside each range: below the image buffer; the image buffer
    # and the patterns but less than the sample buffer besides.
    no_image, no_samples = IMAGE_BUFFER // 2, IMAGE_BUFFER + SAMPLE_BUFFER // 2
    return [
        # name, module, pictures, DOSBox options, recorder options
        ("no card", song, pictures, ["--no-card"], ["--no-card"]),
        # The probe finds a card at 220h; one at 280h it probes but counts as absent.
        ("card at 220h, short header", song[:50], pictures, ["--card-base", "220"],
         ["--card-base", "220"]),
        ("card at 280h", song, pictures, ["--card-base", "280"], ["--card-base", "280"]),
        ("missing module", None, pictures, [], []),
        ("bad signature", s3m_fixture.with_signature(song, b"SCRX"), pictures, [], []),
        ("short header", song[:50], pictures, [], []),
        # The sample's bytes are the module's last.
        ("module short in its sample", song[:-100], pictures, [], []),
        ("missing picture file", song, None, [], []),
        ("picture file short in the pictures", song, pictures[:30000], [], []),
        ("picture file short in the palette", song, pictures[:PICTURE_BLOCK + 100], [], []),
        ("picture file short in the image", song, pictures[:PICTURE_BLOCK + PALETTE + 1000],
         [], []),
        ("17 channels", s3m_fixture.with_channels(song, 17), pictures, [], []),
        ("heap too small for the patterns", s3m_fixture.big_patterns(), pictures, [], []),
        ("heap too small for the image", song, pictures, ["--hold", str(hold_for(no_image))],
         ["--heap", str(no_image)]),
        ("heap too small for the sample buffer", song, pictures,
         ["--hold", str(hold_for(no_samples))], ["--heap", str(no_samples)]),
    ]


def check_failures(runner, pictures):
    free, _ = runner.free_memory()
    if free is None:
        print("FAIL DOSBox's MEM gave no free memory")
        return False
    program = program_block(runner.args.exe)
    print(f"DOSBox: {free} KiB of conventional memory free; QUARRYTN.EXE's own block "
          f"{program} bytes")

    def hold_for(heap):
        return max(free - (program + heap) // KIB, 0)

    failed = 0
    for name, module, picture_data, dos_options, record_options in failure_cases(pictures,
                                                                                 hold_for):
        folder = runner.folder(module, picture_data)
        want_text, want_code = runner.record(folder, record_options)
        got_text, got_code = runner.dosbox(folder, dos_options)
        same = got_text == want_text and got_code == want_code
        failed += not same
        last = want_text.rstrip(b"\n").split(b"\n")[-1].decode("utf-8", "replace")
        print(f"{'ok  ' if same else 'FAIL'} {name}: exit {got_code} (recorder {want_code}), "
              f"{last!r}")
        if not same:
            print(f"     DOSBox:   {got_text!r}\n     recorder: {want_text!r}")
    return failed == 0


def check_normal(runner, pictures):
    folder = runner.folder(s3m_fixture.short_song(), pictures)
    want_text, want_code = runner.record(folder)
    got_text, got_code = runner.dosbox(folder, timeout=60)
    print(f"DOSBox: exit {got_code}, {len(got_text)} bytes of console text; "
          f"recorder: exit {want_code}, {len(want_text)} bytes")
    checks = [
        ("the same console text as the recorder", got_text == want_text),
        ("the boot dialogue", got_text.startswith(BOOT_START + BOOT_END)),
        ("the credits line at the end", got_text.endswith(CREDITS + b"\n")),
        ("exit code 0", got_code == 0 and want_code == 0),
    ]
    for what, ok in checks:
        print(f"{'ok  ' if ok else 'FAIL'} {what}")
    if not checks[0][1]:
        print(f"     DOSBox:   {got_text!r}\n     recorder: {want_text!r}")
    return all(ok for _, ok in checks)


def check_sound(runner, pictures):
    if not have_display_tools():
        return False
    folder = runner.folder(s3m_fixture.short_song(), pictures)
    wav = os.path.join(runner.work, "record.wav")
    capture = os.path.join(runner.work, "dosbox.wav")
    want_code, got_code = record_and_run_on_display(runner, folder, ["--wav", wav],
                                                    ["--wave", capture])
    if want_code != 0 or got_code != 0 or not os.path.exists(capture):
        print(f"FAIL the runs: DOSBox exit {got_code}, recorder exit {want_code}")
        return False
    if runner.args.keep:
        shutil.copy(wav, runner.args.keep)
        shutil.copy(capture, runner.args.keep)
    return sound_compare.report(read_wav(wav), read_wav(capture), len(s3m_fixture.MELODY))


def record_and_run_on_display(runner, folder, record_args, dosbox_args):
    """The recorder's run, then DOSBox's on a display of its own: both exit codes."""
    _, want_code = runner.record(folder, record_args)
    with VirtualDisplay() as display:
        _, got_code = runner.dosbox(folder, ["--display", display.name] + dosbox_args,
                                    timeout=60)
    return want_code, got_code


def read_wav(path):
    with wave.open(path, "rb") as w:
        return sound_compare.mono(w.readframes(w.getnframes())), w.getframerate()


def have_display_tools():
    for tool in ("Xvfb", "xdotool"):
        if shutil.which(tool) is None:
            print(f"FAIL {tool} is not installed (apt-get install xvfb xdotool)")
            return False
    return True


def last_picture_frame(folder):
    """The recorder's last mode 13h frame: the closing picture, held."""
    for name in sorted(os.listdir(folder), reverse=True):
        width, height, _, rows = indexed_png.read(os.path.join(folder, name))
        if (width, height) == SCREEN:
            return name, rows
    return None, None


class VirtualDisplay:
    """An Xvfb server of our own on a free display number."""

    def __enter__(self):
        read_end, write_end = os.pipe()
        self.server = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0",
                                        "800x600x24", "-nolisten", "tcp"], pass_fds=[write_end],
                                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as f:
            self.name = ":" + f.readline().strip()
        return self

    def __exit__(self, *_):
        self.server.terminate()
        self.server.wait()


def check_closing(runner, pictures):
    if not have_display_tools():
        return False
    folder = runner.folder(s3m_fixture.short_song(), pictures)
    frames = os.path.join(runner.work, "frames")
    shots = os.path.join(runner.work, "shots")
    want_code, got_code = record_and_run_on_display(
        runner, folder, ["--frames", frames],
        ["--screenshot-at", str(CLOSING_SCREENSHOT_AT), "--screenshots", shots])
    frame, want = last_picture_frame(frames)
    taken = sorted(os.listdir(shots)) if os.path.isdir(shots) else []
    if want_code != 0 or got_code != 0 or frame is None or len(taken) != 1:
        print(f"FAIL the runs: DOSBox exit {got_code}, {len(taken)} screenshots; recorder exit "
              f"{want_code}, closing frame {frame}")
        return False
    width, height, got_palette, got = indexed_png.read(os.path.join(shots, taken[0]))
    want_palette = indexed_png.read(os.path.join(frames, frame))[2]
    if runner.args.keep:
        shutil.copy(os.path.join(frames, frame), os.path.join(runner.args.keep, "record.png"))
        shutil.copy(os.path.join(shots, taken[0]), os.path.join(runner.args.keep, "dosbox.png"))
    differ = sum(a != b for r, d in zip(want, got) for a, b in zip(r, d)) \
        if (width, height) == SCREEN else SCREEN[0] * SCREEN[1]
    foreground = sum(row.count(1) for row in want)
    ok = differ == 0
    # Both as the DAC's 6-bit values: DOSBox widens v to (v << 2) | (v >> 4), the
    # recorder to (v * 255 + 31) / 63.
    flash_dos = tuple(c >> 2 for c in got_palette[1])
    flash_rec = tuple((c * 63 + 127) // 255 for c in want_palette[1])
    print(f"     flash colour (6-bit): DOSBox {flash_dos}, recorder {flash_rec} (a random pick; "
          f"not compared)")
    print(f"{'ok  ' if ok else 'FAIL'} DOSBox's screen ({width}x{height}) against the recorder's "
          f"frame {frame}: {differ} of 64000 pixels differ ({foreground} in the foreground colour)")
    return ok


def smallest(lowest, highest, fits):
    """The smallest n in lowest..highest with fits(n), given fits(highest)
    and that fits is monotonic; highest + 1 when even that does not fit."""
    if not fits(highest):
        return highest + 1
    while lowest < highest:
        middle = (lowest + highest) // 2
        if fits(middle):
            highest = middle
        else:
            lowest = middle + 1
    return lowest


def check_memory(runner, pictures):
    if runner.args.module:
        with open(runner.args.module, "rb") as f:
            song = f.read()
    else:
        song = s3m_fixture.short_song()
    probe = s3m_fixture.with_channels(song, 17)
    folder = runner.folder(probe, pictures)
    heap = smallest(0, 655360, lambda n: runner.record(folder, ["--heap", str(n)])[1] == LOADED)
    program = program_block(runner.args.exe)
    free, _ = runner.free_memory()
    # The most LOADFIX can hold back with the show still loading.
    held = free - smallest(0, free, lambda k: runner.dosbox(folder, ["--hold",
                                                                       str(free - k)])[1] == LOADED)
    left, _ = runner.free_memory(held)
    short, _ = runner.free_memory(held + 1)
    print(f"DOSBox's free conventional memory at its prompt (MEM): {free} KiB")
    print(f"QUARRYTN.EXE's own block (PSP, image, data and far storage): {program} bytes "
          f"({program / KIB:.1f} KiB)")
    print(f"recorder: the smallest heap the module loads in: {heap} bytes; while the show plays "
          f"(the sample buffer returned): {heap - SAMPLE_BUFFER} bytes")
    print(f"recorder's heap + the program's block: {(heap + program) / KIB:.1f} KiB loading, "
          f"{(heap - SAMPLE_BUFFER + program) / KIB:.1f} KiB playing")
    # The sample buffer goes back to DOS with its header paragraph.
    returned = SAMPLE_BUFFER + PARAGRAPH + PARAGRAPH - 1 & -PARAGRAPH
    print(f"DOSBox: it loads with {held} KiB held back ({left} KiB free, MEM), not with "
          f"{held + 1} ({short} KiB free): it needs more than {short} and less than {left + 1} "
          f"KiB while loading, {returned} bytes less ({short - returned / KIB:.1f} to "
          f"{left + 1 - returned / KIB:.1f} KiB) while the show plays")
    return True


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("check", choices=["failures", "normal", "sound", "closing", "memory"])
    parser.add_argument("--exe", required=True)
    parser.add_argument("--record", required=True)
    parser.add_argument("--pictures", required=True)
    parser.add_argument("--keep", help="keep DOSBox's run folders and the sound files here")
    parser.add_argument("--module", help="the module of the memory figures (the short song)")
    args = parser.parse_args(argv)
    for path in (args.exe, args.record, args.pictures):
        if not os.path.exists(path):
            print(f"dosbox_checks: {path} not found (build the release and dos presets)",
                  file=sys.stderr)
            return 2
    if shutil.which("dosbox") is None:
        print("dosbox_checks: dosbox is not installed (apt-get install dosbox)", file=sys.stderr)
        return 2
    if args.keep:
        os.makedirs(args.keep, exist_ok=True)
    with open(args.pictures, "rb") as f:
        pictures = f.read()
    work = tempfile.mkdtemp(prefix="dosbox-checks-")
    try:
        runner = Runner(args, work)
        check = {"failures": check_failures, "normal": check_normal, "sound": check_sound,
                 "closing": check_closing, "memory": check_memory}
        return 0 if check[args.check](runner, pictures) else 1
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
