"""The card's sound from DOSBox against the recorder's, note by note.

Each signal is taken at its own rate (the recorder writes the card's rate,
DOSBox mixes at 32,000 Hz). Notes are found as onsets after at least 30 ms of
quiet; the first onsets are lined up, then every other onset must fall within
2 ms (DOSBox applies the card's register writes on a 1 ms grid), every note's
pitch within 10 cents, and the loudness in 20 ms steps must follow the
recorder's with a correlation of 0.9 or more. Pure Python: no numpy here.

DOSBox's sound comes from its own capture (Ctrl+F6): while that records,
DOSBox keeps its mixer on the emulated PC's clock. (Through SDL's disk driver
the mixer would follow the driver's pace, which is the host's, and wander by
a few milliseconds over these seconds on a busy machine.)
"""
import array
import math

QUIET_MS = 30
THRESHOLD = 0.05  # of the loudest sample
ONSET_TOLERANCE_MS = 2.0
PITCH_TOLERANCE_CENTS = 10.0
ENVELOPE_STEP_MS = 20
ENVELOPE_MIN_CORRELATION = 0.9
PITCH_FROM_MS, PITCH_TO_MS = 40, 200  # of each note, clear of its ramps


def mono(frames):
    """Signed 16-bit little-endian stereo frames as one channel (left + right)."""
    samples = array.array("h")
    samples.frombytes(frames[: len(frames) // 4 * 4])
    return [samples[i] + samples[i + 1] for i in range(0, len(samples), 2)]


def onsets(signal, rate):
    """Sample times (s) where sound starts after QUIET_MS of quiet."""
    peak = max(abs(v) for v in signal) or 1
    level = THRESHOLD * peak
    block = rate // 1000
    found, quiet = [], QUIET_MS
    for start in range(0, len(signal) - block, block):
        loud = max(abs(v) for v in signal[start:start + block]) >= level
        if loud and quiet >= QUIET_MS:
            first = next(i for i in range(start, start + block) if abs(signal[i]) >= level)
            found.append(first / rate)
        quiet = 0 if loud else quiet + 1
    return found


def frequency(signal, rate, start, end):
    """Hz from rising zero crossings, interpolated between samples."""
    chunk = signal[int(start * rate):int(end * rate)]
    mean = sum(chunk) / max(len(chunk), 1)
    chunk = [v - mean for v in chunk]
    crossings = [i + chunk[i] / (chunk[i] - chunk[i + 1]) for i in range(len(chunk) - 1)
                 if chunk[i] < 0 <= chunk[i + 1]]
    if len(crossings) < 3:
        return 0.0
    return (len(crossings) - 1) * rate / (crossings[-1] - crossings[0])


def envelope(signal, rate, start, steps):
    """RMS in steps of ENVELOPE_STEP_MS from start (s)."""
    size = rate * ENVELOPE_STEP_MS // 1000
    out = []
    for k in range(steps):
        at = int(start * rate) + k * size
        chunk = signal[max(at, 0):max(at + size, 0)]
        out.append(math.sqrt(sum(v * v for v in chunk) / len(chunk)) if chunk else 0.0)
    return out


def correlation(a, b):
    n = min(len(a), len(b))
    ma, mb = sum(a[:n]) / n, sum(b[:n]) / n
    cov = sum((a[i] - ma) * (b[i] - mb) for i in range(n))
    va = sum((a[i] - ma) ** 2 for i in range(n))
    vb = sum((b[i] - mb) ** 2 for i in range(n))
    return cov / math.sqrt(va * vb) if va > 0 and vb > 0 else 0.0


def report(recorded, played, notes):
    """Prints the figures and returns whether every one is within tolerance."""
    (rec, rec_rate), (dos, dos_rate) = recorded, played
    rec_on, dos_on = onsets(rec, rec_rate), onsets(dos, dos_rate)
    print(f"notes found: recorder {len(rec_on)}, DOSBox {len(dos_on)} (the song has {notes})")
    if len(rec_on) != notes or len(dos_on) != notes:
        print("FAIL the notes")
        return False
    offsets = [((d - dos_on[0]) - (r - rec_on[0])) * 1000 for r, d in zip(rec_on, dos_on)]
    cents = []
    for r, d in zip(rec_on, dos_on):
        f_rec = frequency(rec, rec_rate, r + PITCH_FROM_MS / 1000, r + PITCH_TO_MS / 1000)
        f_dos = frequency(dos, dos_rate, d + PITCH_FROM_MS / 1000, d + PITCH_TO_MS / 1000)
        cents.append(1200 * math.log2(f_dos / f_rec) if f_rec > 0 and f_dos > 0 else math.inf)
    lead = 0.1
    steps = int((rec_on[-1] - rec_on[0] + 0.5) * 1000) // ENVELOPE_STEP_MS
    r = correlation(envelope(rec, rec_rate, rec_on[0] - lead, steps),
                    envelope(dos, dos_rate, dos_on[0] - lead, steps))
    worst_onset = max(abs(o) for o in offsets)
    worst_pitch = max(abs(c) for c in cents)
    print("onsets after the first, DOSBox minus recorder (ms): " +
          " ".join(f"{o:+.2f}" for o in offsets[1:]))
    print("pitch, DOSBox against recorder (cents): " + " ".join(f"{c:+.2f}" for c in cents))
    checks = [
        (f"onsets within {ONSET_TOLERANCE_MS:g} ms: worst {worst_onset:.2f} ms",
         worst_onset <= ONSET_TOLERANCE_MS),
        (f"pitch within {PITCH_TOLERANCE_CENTS:g} cents: worst {worst_pitch:.2f} cents",
         worst_pitch <= PITCH_TOLERANCE_CENTS),
        (f"envelope correlation in {ENVELOPE_STEP_MS} ms steps over {steps} steps: {r:.4f}",
         r >= ENVELOPE_MIN_CORRELATION),
    ]
    for what, ok in checks:
        print(f"{'ok  ' if ok else 'FAIL'} {what}")
    return all(ok for _, ok in checks)
