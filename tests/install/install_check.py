#!/usr/bin/env python3
"""Quarrytone installed as a user installs it, and the build's own programs.

usage: install_check.py prefix  --build BUILD            (cmake --install into a scratch prefix)
       install_check.py package --build BUILD [--deb DEB]  (the .deb unpacked with dpkg-deb -x;
                                                         made with cpack when not given)
       install_check.py build   --build BUILD --source SRC  (the build's recorder, run from SRC)

Each installs into a scratch folder, checks the installed tree, runs the
installed recorder from an empty folder with its default show and compares
its WAV with the build's recorder's on the build's own show, checks that each
manual page holds every option its program's --help lists, that bash
completion offers the options, and that the desktop entry is valid (and, for
the package, that lintian finds no error in it); then
removes the scratch folder. "build" runs the build's recorder from the
source tree's root, where no show files are. Exit status 0 when every case
holds, 1 when one does not."""
import argparse
import gzip
import os
import re
import shutil
import subprocess
import sys
import tempfile
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from check_lines import Check  # noqa: E402

PROGRAMS = ["quarrytone", "quarrytone-record", "quarrytone-pictures",
            "quarrytone-make-pictures", "quarrytone-song"]
SHOW = ["speed-up.s3m", "quarrytn.dat"]
SECONDS = "12"  # of the default show: through the boot dialogue into the song
LIMIT_STATUS = 124
FLASH_WARNING = "flashes the full screen at up to 10 times a second"



def tree(root):
    found = set()
    for folder, _, files in os.walk(root):
        for name in files:
            found.add(os.path.relpath(os.path.join(folder, name), root))
    return found


def expected_tree(prefix):
    share = os.path.join(prefix, "share")
    files = {os.path.join(prefix, "bin", p) for p in PROGRAMS}
    files.add(os.path.join(prefix, "lib", "quarrytone", "quarrytone-video.so"))
    files |= {os.path.join(share, "quarrytone", f) for f in SHOW}
    files |= {os.path.join(share, "man", "man1", p + ".1.gz") for p in PROGRAMS}
    files |= {os.path.join(share, "bash-completion", "completions", p) for p in PROGRAMS}
    files.add(os.path.join(share, "applications", "quarrytone.desktop"))
    files.add(os.path.join(share, "icons", "hicolor", "192x192", "apps", "quarrytone.png"))
    files |= {os.path.join(share, "doc", "quarrytone", f) for f in ("copyright", "changelog.gz")}
    return files


def check_lintian(check, deb):
    # Errors only: the warning left is CPack's, an ldconfig call for any shared
    # object under /usr/lib (our video module is in lib/quarrytone, which ldconfig
    # does not read).
    run = subprocess.run(["lintian", "--fail-on", "error", deb], capture_output=True, text=True)
    errors = [line for line in run.stdout.splitlines() if line.startswith("E: ")]
    check.expect(run.returncode == 0 and not errors,
                 f"lintian finds no error (status {run.returncode}) {' '.join(errors)}")


def record(recorder, folder, wav):
    return subprocess.run([recorder, "--wav", wav, "--max-seconds", SECONDS], cwd=folder,
                          stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True,
                          timeout=300)


def check_recorder_runs(check, recorder, build, work, where):
    """The recorder from an empty folder plays the default show: the same WAV
    as the build's recorder in the build's show folder, nothing else left."""
    empty = os.path.join(work, "empty")
    os.makedirs(empty)
    run = record(recorder, empty, "show.wav")
    check.expect(run.returncode == LIMIT_STATUS,
                 f"{where}: the recorder from an empty folder: status {run.returncode} "
                 f"{run.stderr.strip()}")
    check.expect(sorted(os.listdir(empty)) == ["show.wav"], f"{where}: only show.wav written")
    reference = os.path.join(work, "reference.wav")
    # The build's own show files, not the show folder's (which may hold a user's).
    show = os.path.join(work, "build-show")
    os.makedirs(show)
    shutil.copyfile(os.path.join(build, "assets", "song", "speed-up.s3m"),
                    os.path.join(show, "speed-up.s3m"))
    shutil.copyfile(os.path.join(build, "assets", "pictures", "quarrytn.dat"),
                    os.path.join(show, "quarrytn.dat"))
    record(os.path.join(build, "show", "quarrytone-record"), show, reference)
    with open(os.path.join(empty, "show.wav"), "rb") as a, open(reference, "rb") as b:
        got, want = a.read(), b.read()
    check.expect(got[:4] == b"RIFF" and got[8:12] == b"WAVE" and len(got) > 1 << 20
                 and got == want,
                 f"{where}: its WAV ({len(got)} bytes) is the build's recorder's on the default show")
    # The video encoder, a module the recorder loads from the install's lib.
    video = subprocess.run([recorder, "--video", "show.mp4", "--max-seconds", "2"], cwd=empty,
                           stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True,
                           timeout=300)
    mp4 = os.path.join(empty, "show.mp4")
    with open(mp4, "rb") if os.path.exists(mp4) else open(os.devnull, "rb") as f:
        head = f.read(12)
    check.expect(video.returncode == LIMIT_STATUS and head[4:8] == b"ftyp",
                 f"{where}: --video writes an MP4: status {video.returncode} "
                 f"{video.stderr.strip()}")


def check_installed(check, prefix, build, work, where):
    bin_dir = os.path.join(prefix, "bin")
    recorder = os.path.join(bin_dir, "quarrytone-record")
    check_recorder_runs(check, recorder, build, work, where)
    help_text = subprocess.run([recorder, "--help"], capture_output=True, text=True).stdout
    show = os.path.realpath(os.path.join(prefix, "share", "quarrytone"))
    check.expect(f"\n  {show}\n" in help_text, f"{where}: --help names {show}")
    built = subprocess.run([os.path.join(build, "show", "quarrytone-record"), "--version"],
                           capture_output=True, text=True).stdout
    installed = subprocess.run([recorder, "--version"], capture_output=True, text=True).stdout
    check.expect(installed == built and "(commit " in installed,
                 f"{where}: --version {installed.strip()!r}")
    for program in PROGRAMS:
        check_manual_page(check, prefix, program)
    check_completion(check, prefix)
    desktop = os.path.join(prefix, "share", "applications", "quarrytone.desktop")
    if shutil.which("desktop-file-validate"):
        valid = subprocess.run(["desktop-file-validate", desktop], capture_output=True, text=True)
        check.expect(valid.returncode == 0 and not valid.stdout.strip(),
                     f"the desktop entry is valid {valid.stdout.strip()}")
    with open(desktop) as f:
        check.expect("\nExec=quarrytone\n" in f.read(), "the desktop entry starts quarrytone")


def check_manual_page(check, prefix, program):
    """Every option the program's --help lists is in its manual page."""
    program_path = os.path.join(prefix, "bin", program)
    options = set(re.findall(r"(?<![\w-])--[a-z][a-z0-9-]*",
                             subprocess.run([program_path, "--help"], capture_output=True,
                                            text=True).stdout))
    with gzip.open(os.path.join(prefix, "share", "man", "man1", program + ".1.gz"), "rt") as f:
        page = f.read().replace("\\-", "-").replace("\\fB", "").replace("\\fR", "")
    missing = sorted(o for o in options if o not in page)
    check.expect(options and not missing,
                 f"man {program}: the {len(options)} options of its --help"
                 + (f", missing {missing}" if missing else ""))


def check_completion(check, prefix):
    library = "/usr/share/bash-completion/bash_completion"
    if not os.path.exists(library):
        print("skip the bash completion: bash-completion is not installed")
        return
    script = os.path.join(prefix, "share", "bash-completion", "completions", "quarrytone-record")
    words = "quarrytone-record --w"
    line = (f". {library}; . '{script}'; PATH='{prefix}/bin':$PATH; "
            f"COMP_WORDS=({words}); COMP_CWORD=1; COMP_LINE='{words}'; COMP_POINT=${{#COMP_LINE}}; "
            "_quarrytone quarrytone-record --w quarrytone-record; printf '%s\\n' \"${COMPREPLY[@]}\"")
    offered = subprocess.run(["bash", "-c", line], capture_output=True, text=True).stdout.split()
    check.expect(offered == ["--wav"], f"bash completes 'quarrytone-record --w' to {offered}")


def main(argv):
    parser = argparse.ArgumentParser()
    parser.add_argument("mode", choices=["prefix", "package", "build"])
    parser.add_argument("--build", required=True)
    parser.add_argument("--deb")
    parser.add_argument("--source")
    args = parser.parse_args(argv)
    build = os.path.abspath(args.build)
    check = Check()
    work = tempfile.mkdtemp(prefix="install-check-")
    try:
        if args.mode == "build":
            os.chdir(args.source)
            run = record(os.path.join(build, "show", "quarrytone-record"), args.source,
                         os.path.join(work, "root.wav"))
            # Any module in the build's show folder will do (a user's own too),
            # but not none at all.
            check.expect(run.returncode in (0, LIMIT_STATUS) and os.path.getsize(
                os.path.join(work, "root.wav")) > 1 << 20,
                f"the build's recorder from {args.source}: status {run.returncode} "
                f"{run.stderr.strip()}")
        elif args.mode == "prefix":
            prefix = os.path.join(work, "prefix")
            installed = subprocess.run(["cmake", "--install", build, "--prefix", prefix],
                                       capture_output=True, text=True)
            check.expect(installed.returncode == 0, f"cmake --install {installed.stderr.strip()}")
            files = tree(work)
            want = {os.path.relpath(f, work) for f in expected_tree(prefix)}
            check.expect(files == want, "the installed tree"
                         + (f": more {sorted(files - want)}, missing {sorted(want - files)}"
                            if files != want else ""))
            check_installed(check, prefix, build, work, "installed")
        else:
            if not args.deb:
                made = subprocess.run(["cpack", "-G", "DEB", "--config",
                                       os.path.join(build, "CPackConfig.cmake"), "-B",
                                       os.path.join(work, "package")],
                                      capture_output=True, text=True)
                debs = [f for f in tree(os.path.join(work, "package")) if f.endswith(".deb")
                        and os.sep not in f] if made.returncode == 0 else []
                if not check.expect(len(debs) == 1, f"cpack made {debs} {made.stderr.strip()}"):
                    return 1
                args.deb = os.path.join(work, "package", debs[0])
            root = os.path.join(work, "root")
            subprocess.run(["dpkg-deb", "-x", args.deb, root], check=True)
            files = tree(root)
            want = {os.path.relpath(f, root) for f in expected_tree(os.path.join(root, "usr"))}
            check.expect(files == want, "the package's files"
                         + (f": more {sorted(files - want)}, missing {sorted(want - files)}"
                            if files != want else ""))
            fields = {f: subprocess.run(["dpkg-deb", "-f", args.deb, f], capture_output=True,
                                        text=True).stdout.strip()
                      for f in ("Version", "Depends", "Description")}
            version = re.search(r"^project\(quarrytone VERSION (\S+)",
                                open(os.path.join(os.path.dirname(__file__), "..", "..",
                                                  "CMakeLists.txt")).read(), re.M).group(1)
            check.expect(fields["Version"] == version, f"package version {fields['Version']}")
            depends = fields["Depends"]
            check.expect(all(d in depends for d in ("libsdl2", "libpng16", "libfreetype",
                                                     "libavcodec", "libc6", "console-data",
                                                     "libsndfile1", "libdeflate0")),
                         f"Depends: {depends}")
            check.expect(FLASH_WARNING in fields["Description"].replace("\n ", " "),
                         "the description warns of the flashing")
            check_lintian(check, args.deb)
            work_run = os.path.join(work, "run")
            os.makedirs(work_run)
            check_installed(check, os.path.join(root, "usr"), build, work_run, "packaged")
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print("removed the scratch folder" if not os.path.exists(work) else f"left {work}")
    return 1 if check.failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
