"""The "ok" and "FAIL" lines that the scripted checks print, and their count
of failures: one line a finding, flushed at once so a hung check shows how far
it got."""


class Check:
    def __init__(self):
        self.failures = 0

    def expect(self, ok, message):
        print(("ok   " if ok else "FAIL ") + message, flush=True)
        self.failures += 0 if ok else 1
        return ok
