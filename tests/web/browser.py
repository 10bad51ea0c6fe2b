"""Debian's headless Chromium, driven through its chromedriver (W3C WebDriver
over HTTP on 127.0.0.1), with the Python standard library only; and the
page's own static server. Both run as child processes and end with the
`with` block, by their process ids."""
import base64
import json
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import time
import urllib.error
import urllib.request

# Flags that keep a test browser quiet and local: nothing fetched, nothing synced.
QUIET_FLAGS = [
    "--headless=new", "--disable-gpu", "--disable-quic", "--no-first-run",
    "--disable-background-networking", "--disable-component-update", "--disable-sync",
    "--disable-default-apps",
]


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def wait_until(predicate, timeout, interval=0.1, what="condition"):
    """The first true value of predicate() within timeout seconds."""
    end = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > end:
            raise TimeoutError(f"no {what} within {timeout} s")
        time.sleep(interval)


class StaticServer:
    """serve.py on a free port of 127.0.0.1."""

    def __init__(self, serve_script, folder):
        self.process = subprocess.Popen(
            [sys.executable, serve_script, "--port", "0", folder],
            stdout=subprocess.PIPE, text=True)
        self.url = self.process.stdout.readline().strip()
        if not self.url.startswith("http://127.0.0.1:"):
            self.close()
            raise RuntimeError(f"the page's server did not start ({self.url!r})")

    def close(self):
        self.process.terminate()
        self.process.wait(timeout=10)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


class Browser:
    """One chromedriver and one Chromium session with a new, empty profile.
    With `trace_categories` the browser records a trace of those categories
    from its start, which trace() hands over (once)."""

    def __init__(self, extra_flags=(), window=(1280, 1000), trace_categories=None):
        chromium = shutil.which("chromium")
        driver = shutil.which("chromedriver")
        if not chromium or not driver:
            raise RuntimeError("needs chromium and chromedriver (Debian: chromium chromium-driver)")
        self.profile = tempfile.mkdtemp(prefix="quarrytone-chromium-")
        port = free_port()
        self.base = f"http://127.0.0.1:{port}"
        self.driver = subprocess.Popen([driver, f"--port={port}"], stdout=subprocess.DEVNULL,
                                       stderr=subprocess.DEVNULL)
        try:
            wait_until(self._driver_ready, 20, what="chromedriver")
            flags = QUIET_FLAGS + [f"--user-data-dir={self.profile}",
                                   f"--window-size={window[0]},{window[1]}", *extra_flags]
            if os.geteuid() == 0:
                flags.append("--no-sandbox")
            options = {"binary": chromium, "args": flags}
            logs = {"browser": "ALL"}
            if trace_categories:
                options["perfLoggingPrefs"] = {"enableNetwork": False, "enablePage": False,
                                               "traceCategories": trace_categories}
                logs["performance"] = "ALL"
            caps = {"capabilities": {"alwaysMatch": {
                "browserName": "chrome", "goog:chromeOptions": options, "goog:loggingPrefs": logs,
            }}}
            self.session = self._call("POST", "/session", caps)["sessionId"]
        except Exception:
            self.close()
            raise

    def _driver_ready(self):
        try:
            with urllib.request.urlopen(self.base + "/status", timeout=2) as r:
                return json.load(r)["value"]["ready"]
        except (OSError, ValueError, KeyError):
            return False

    def _call(self, method, path, body=None):
        data = json.dumps(body).encode() if body is not None else None
        request = urllib.request.Request(self.base + path, data=data, method=method,
                                         headers={"Content-Type": "application/json"})
        try:
            with urllib.request.urlopen(request, timeout=60) as r:
                return json.load(r)["value"]
        except urllib.error.HTTPError as e:
            raise RuntimeError(f"WebDriver {method} {path}: {e.read().decode()[:500]}") from None

    def _session(self, method, path, body=None):
        return self._call(method, f"/session/{self.session}{path}", body)

    def open(self, url):
        self._session("POST", "/url", {"url": url})

    def run(self, script, *args):
        """The value of a function body run in the page (`arguments` holds args)."""
        return self._session("POST", "/execute/sync", {"script": script, "args": list(args)})

    def run_async(self, script, *args):
        """As run, for a body that calls arguments[arguments.length - 1](value)."""
        return self._session("POST", "/execute/async", {"script": script, "args": list(args)})

    def press(self, key):
        """A key pressed and released, as the user would (a real trusted event)."""
        actions = [{"type": "key", "id": "keyboard", "actions": [
            {"type": "keyDown", "value": key}, {"type": "keyUp", "value": key}]}]
        self._session("POST", "/actions", {"actions": actions})

    def click(self, css):
        """A real click on the first element that matches the CSS selector."""
        found = self._session("POST", "/element", {"using": "css selector", "value": css})
        element = next(iter(found.values()))
        self._session("POST", f"/element/{element}/click", {})

    def drag(self, points):
        """The mouse pressed at the first of `points` (viewport CSS pixels),
        moved through the others and let go at the last: a click where there
        is one point."""
        x, y = points[0]
        steps = [{"type": "pointerMove", "x": round(x), "y": round(y), "duration": 0},
                 {"type": "pointerDown", "button": 0}]
        for x, y in points[1:]:
            steps.append({"type": "pointerMove", "x": round(x), "y": round(y), "duration": 100})
        steps.append({"type": "pointerUp", "button": 0})
        actions = [{"type": "pointer", "id": "mouse", "parameters": {"pointerType": "mouse"},
                    "actions": steps}]
        self._session("POST", "/actions", {"actions": actions})
        self._session("DELETE", "/actions")

    def choose_files(self, css, paths):
        """Files picked in the file input that matches the CSS selector, as
        the user would in the browser's file dialogue."""
        found = self._session("POST", "/element", {"using": "css selector", "value": css})
        element = next(iter(found.values()))
        self._session("POST", f"/element/{element}/value", {"text": "\n".join(map(os.path.abspath, paths))})

    def screenshot(self, path):
        with open(path, "wb") as f:
            f.write(base64.b64decode(self._session("GET", "/screenshot")))

    def devtools(self, command, params=None):
        """A Chrome DevTools Protocol command, through chromedriver."""
        return self._session("POST", "/goog/cdp/execute", {"cmd": command, "params": params or {}})

    def trace(self):
        """The trace's events so far; chromedriver ends the trace with it."""
        entries = self._session("POST", "/se/log", {"type": "performance"})
        messages = (json.loads(e["message"])["message"] for e in entries)
        return [m["params"] for m in messages if m["method"] == "Tracing.dataCollected"]

    def console(self):
        """The browser's console entries since the last call."""
        return self._session("POST", "/se/log", {"type": "browser"})

    def processes(self):
        """The ids of chromedriver's descendants: the browser and its helpers."""
        children, found = {}, []
        for pid in filter(str.isdigit, os.listdir("/proc")):
            try:
                with open(f"/proc/{pid}/stat") as f:
                    ppid = int(f.read().rsplit(")", 1)[1].split()[1])
            except OSError:
                continue
            children.setdefault(ppid, []).append(int(pid))
        todo = [self.driver.pid]
        while todo:
            for child in children.get(todo.pop(), []):
                found.append(child)
                todo.append(child)
        return found

    def close(self):
        try:
            if getattr(self, "session", None):
                self._session("DELETE", "")
        except (RuntimeError, OSError):
            pass
        self.driver.terminate()
        try:
            self.driver.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.driver.kill()
        shutil.rmtree(self.profile, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


def process_kind(pid):
    """The kind of a Chromium process: browser, renderer, gpu-process, or a utility's name."""
    try:
        with open(f"/proc/{pid}/cmdline") as f:
            args = f.read().replace("\0", " ").split()
    except OSError:
        return "gone"
    kind = next((a[7:] for a in args if a.startswith("--type=")), "browser")
    sub = next((a.split("=", 1)[1] for a in args if a.startswith("--utility-sub-type=")), None)
    return sub.split(".")[0] if sub else kind


def thread_cpu_seconds(pids):
    """User plus system CPU time of each thread of the processes, in seconds,
    by (process id, thread id, kind of process, the thread's name)."""
    ticks = os.sysconf("SC_CLK_TCK")
    used = {}
    for pid in pids:
        kind = process_kind(pid)
        try:
            tids = os.listdir(f"/proc/{pid}/task")
        except OSError:
            continue
        for tid in tids:
            try:
                with open(f"/proc/{pid}/task/{tid}/stat") as f:
                    raw = f.read()
            except OSError:
                continue
            name = raw[raw.index("(") + 1:raw.rindex(")")]
            fields = raw.rsplit(")", 1)[1].split()
            used[(pid, tid, kind, name)] = (int(fields[11]) + int(fields[12])) / ticks
    return used


def cpu_seconds(pids):
    """User plus system CPU time of the processes, in seconds."""
    ticks = os.sysconf("SC_CLK_TCK")
    total = 0
    for pid in pids:
        try:
            with open(f"/proc/{pid}/stat") as f:
                fields = f.read().rsplit(")", 1)[1].split()
            total += int(fields[11]) + int(fields[12])
        except OSError:
            pass
    return total / ticks
