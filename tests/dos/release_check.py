#!/usr/bin/env python3
"""The DOS release archive as a user gets it: unpacked with unzip, it holds
exactly QUARRYTN.EXE, SPEED-UP.S3M, QUARRYTN.DAT (the build's own files),
README.TXT and FILE_ID.DIZ under 8.3 names in capitals; the texts are code
page 437 with CR LF line ends, the README names the version, the PC and card
and warns of the flashing, FILE_ID.DIZ keeps to 10 lines of 45 characters;
and QUARRYTN.EXE runs in DOSBox from the unpacked folder to its credits.

usage: release_check.py ZIP --version X.Y.Z --exe EXE --module S3M --pictures DAT
Exit status 0 when every case holds, 1 when one does not."""
import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from check_lines import Check  # noqa: E402

DOSBOX_RUN = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts",
                          "dosbox-run")
NAMES = ["QUARRYTN.EXE", "SPEED-UP.S3M", "QUARRYTN.DAT", "README.TXT", "FILE_ID.DIZ"]
EIGHT_THREE = re.compile(r"^[A-Z0-9_-]{1,8}(\.[A-Z0-9_-]{1,3})?$")
DIZ_LINES, DIZ_WIDTH = 10, 45
CREDITS = "Quarrytone a Brindlemoor Production 1995.\n"



def dos_text(check, name, data):
    """The lines of a DOS text file, after checking its line ends and code page."""
    bare_lf = data.replace(b"\r\n", b"").count(b"\n")
    check.expect(bare_lf == 0 and data.endswith(b"\r\n"), f"{name}: CR LF line ends")
    # Bytes above 7Fh that read as UTF-8 are UTF-8, which DOS shows garbled.
    high = any(b >= 0x80 for b in data)
    utf8 = high and not _fails(lambda: data.decode("utf-8"))
    check.expect(not utf8, f"{name}: code page 437, not UTF-8")
    return data.decode("cp437").split("\r\n")[:-1]


def _fails(step):
    try:
        step()
        return False
    except UnicodeDecodeError:
        return True


def main(argv):
    parser = argparse.ArgumentParser()
    parser.add_argument("zip")
    parser.add_argument("--version", required=True)
    parser.add_argument("--exe", required=True)
    parser.add_argument("--module", required=True)
    parser.add_argument("--pictures", required=True)
    args = parser.parse_args(argv)
    check = Check()
    folder = tempfile.mkdtemp(prefix="dos-release-")
    try:
        subprocess.run(["unzip", "-q", os.path.abspath(args.zip)], cwd=folder, check=True)
        names = sorted(os.listdir(folder))
        check.expect(names == sorted(NAMES), f"the archive holds {', '.join(names)}")
        check.expect(all(EIGHT_THREE.match(n) for n in names), "every name 8.3 in capitals")
        for name, source in (("QUARRYTN.EXE", args.exe), ("SPEED-UP.S3M", args.module),
                             ("QUARRYTN.DAT", args.pictures)):
            with open(os.path.join(folder, name), "rb") as a, open(source, "rb") as b:
                check.expect(a.read() == b.read(), f"{name} is {source}")

        with open(os.path.join(folder, "README.TXT"), "rb") as f:
            readme = dos_text(check, "README.TXT", f.read())
        title = re.match(r"^QUARRYTONE (\S+) \(commit (\S+)\)$", readme[0] if readme else "")
        check.expect(title is not None and title.group(1) == args.version
                     and title.group(2) != "unknown",
                     f"README.TXT names the version and commit: {readme[0] if readme else ''!r}")
        whole = "\n".join(readme)
        for fact in ("flashes the whole screen", "386", "GF1 wavetable card", "gusbase=240",
                     "VGA"):
            check.expect(fact in whole, f"README.TXT says {fact!r}")
        with open(os.path.join(folder, "FILE_ID.DIZ"), "rb") as f:
            diz = dos_text(check, "FILE_ID.DIZ", f.read())
        widest = max((len(line) for line in diz), default=0)
        check.expect(0 < len(diz) <= DIZ_LINES and widest <= DIZ_WIDTH,
                     f"FILE_ID.DIZ: {len(diz)} lines, the widest {widest} characters")

        # A key waiting as it starts takes the show from loading to its end.
        run = subprocess.run([sys.executable, DOSBOX_RUN, "--key-first", "--timeout", "60",
                              "--folder", folder], capture_output=True, timeout=120)
        text = run.stdout.decode()
        check.expect(run.returncode == 0 and "READY.\nRUN\n" in text and CREDITS in text,
                     f"QUARRYTN.EXE in DOSBox from the unpacked folder: status {run.returncode}")
        check.expect(sorted(os.listdir(folder)) == sorted(NAMES), "the folder left as it was")
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    return 1 if check.failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
