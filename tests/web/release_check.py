#!/usr/bin/env python3
"""The web release archive as a site owner gets it: one folder holding the
page's files and README.txt and nothing else; no absolute path in the page;
a README that says how to serve it and what content types matter; and the
page's whole browser check, with its version in the bar, run once from the
unpacked folder served as a sub-folder of a site.

usage: release_check.py ZIP --site BUILT_SITE --serve serve.py --version TEXT
                        [--module S3M] [--screens DIR]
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

HERE = os.path.dirname(os.path.abspath(__file__))
# What the page loads, as the page's own files name them, or the build makes.
BUILT = {"quarrytone.js", "quarrytone.wasm", "machine-worklet.js", "version.js",
         "pc-key-table.js", "speed-up.s3m", "quarrytn.dat"}
SUB_FOLDER = os.path.join("games", "quarrytone")
ABSOLUTE = re.compile(r"""(?:src|href)\s*=\s*["']/(?!/)|(?:fetch|addModule|loadScript|import)\(\s*['"`]/"""
                      r"""|\bfrom\s*['"]/""")



def main(argv):
    parser = argparse.ArgumentParser()
    parser.add_argument("zip")
    parser.add_argument("--page", required=True, help="the page's source folder (page/)")
    parser.add_argument("--serve", required=True)
    parser.add_argument("--version", required=True)
    parser.add_argument("--module")
    parser.add_argument("--screens")
    args = parser.parse_args(argv)
    check = Check()
    root = tempfile.mkdtemp(prefix="web-release-")
    try:
        unpacked = os.path.join(root, "unpacked")
        os.makedirs(unpacked)
        subprocess.run(["unzip", "-q", os.path.abspath(args.zip)], cwd=unpacked, check=True)
        tops = os.listdir(unpacked)
        check.expect(len(tops) == 1, f"one folder at the top: {tops}")
        folder = os.path.join(unpacked, tops[0])
        names = set(os.listdir(folder))
        wanted = BUILT | set(os.listdir(args.page)) | {"README.txt"}
        check.expect(names == wanted, "the page's files and README.txt only"
                     + (f": more {sorted(names - wanted)}, missing {sorted(wanted - names)}"
                        if names != wanted else ""))
        for name in sorted(n for n in names if n.endswith((".html", ".js")) and n != "quarrytone.js"
                           and n != "machine-worklet.js"):
            with open(os.path.join(folder, name), encoding="utf-8") as f:
                found = ABSOLUTE.search(f.read())
            check.expect(found is None, f"{name}: relative paths only"
                         + (f" ({found.group(0)!r})" if found else ""))
        with open(os.path.join(folder, "README.txt"), encoding="utf-8") as f:
            readme = f.read()
        for fact in ("application/wasm", "text/javascript", "AddType application/wasm .wasm",
                     "flashes the whole screen"):
            check.expect(fact in readme, f"README.txt says {fact!r}")

        # A site with the page in a sub-folder of its own.
        site = os.path.join(root, "site")
        page = os.path.join(site, SUB_FOLDER)
        shutil.copytree(folder, page)
        with open(os.path.join(site, "index.html"), "w") as f:
            f.write(f'<!doctype html><a href="{SUB_FOLDER}/">The show</a>\n')
        command = [sys.executable, os.path.join(HERE, "page_check.py"), "--site", page,
                   "--root", site, "--serve", args.serve, "--version", args.version,
                   "--screens", args.screens or os.path.join(root, "screens")]
        if args.module:
            command += ["--module", args.module]
        run = subprocess.run(command)
        check.expect(run.returncode == 0, f"the page's browser check from {SUB_FOLDER}/ of the "
                     f"unpacked archive: status {run.returncode}")
    finally:
        shutil.rmtree(root, ignore_errors=True)
    return 1 if check.failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
