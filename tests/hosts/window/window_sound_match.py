#!/usr/bin/env python3
"""Compares the first second of music that quarrytone played with what
quarrytone-record wrote for the same run.

usage: window_sound_match.py DEVICE.raw DEVICE_RATE RECORD.wav [--threshold T]

DEVICE.raw is what SDL's disk audio driver wrote (signed 16-bit stereo at
DEVICE_RATE); RECORD.wav is the recorder's --wav (16-bit stereo at any rate,
the card's own by default). The recording is brought to the device's rate by
linear interpolation, both are mixed to mono and the music's onset is found in
each. The first second of recorded music is then cut into pieces of 100 ms,
and each piece is aligned on its own with the played sound, near where the
piece before it was found: on a busy host the window program may drop or
repeat a few card frames, which shifts what follows but leaves each piece
whole. Prints the normalised cross-correlation of every piece at its best lag,
and exits 0 when their median is above 0.9 (or --threshold), 1 when not, 2 on
bad input.
"""
import argparse
import array
import math
import statistics
import sys
import wave

ONSET = 64  # a sample this loud starts the music (the show starts in silence)
PIECE = 0.100  # seconds of recorded music aligned at a time
PIECES = 10
FIRST_SEARCH = 0.100  # seconds either side of the onsets' alignment, for the first piece
SEARCH = 0.060  # seconds either side of where the piece before was found
COARSE = 8  # the lag is first searched at 1/COARSE of the rate
QUIET = 1e6  # a piece with less energy than this says nothing and is left out


def mono(data):
    if sys.byteorder != "little":
        data.byteswap()
    return [(data[i] + data[i + 1]) / 2 for i in range(0, len(data) - 1, 2)]


def read_raw(path):
    data = array.array("h")
    with open(path, "rb") as f:
        data.frombytes(f.read())
    return mono(data)


def read_wav(path):
    with wave.open(str(path), "rb") as w:
        if w.getsampwidth() != 2 or w.getnchannels() != 2:
            raise ValueError(f"{path} is not 16-bit stereo")
        data = array.array("h")
        data.frombytes(w.readframes(w.getnframes()))
        return mono(data), w.getframerate()


def resample(x, rate, to_rate):
    if rate == to_rate:
        return x
    out = []
    step = rate / to_rate
    pos = 0.0
    while pos < len(x) - 1:
        i = int(pos)
        f = pos - i
        out.append(x[i] * (1 - f) + x[i + 1] * f)
        pos += step
    return out


def onset(x):
    for i, v in enumerate(x):
        if abs(v) >= ONSET:
            return i
    return None


def correlation(a, b, lag, step=1):
    num = sa = sb = 0.0
    for i in range(0, len(a), step):
        j = lag + i
        if j < 0 or j >= len(b):
            continue
        num += a[i] * b[j]
        sa += a[i] * a[i]
        sb += b[j] * b[j]
    return num / math.sqrt(sa * sb) if sa > 0 and sb > 0 else 0.0


def best_lag(a, b, centre, reach, step):
    best = (-2.0, centre)
    for lag in range(centre - reach, centre + reach + 1, step):
        best = max(best, (correlation(a, b, lag, step), lag))
    return best


def align(piece, played, centre, reach):
    _, lag = best_lag(piece, played, centre, reach, COARSE)
    return best_lag(piece, played, lag, COARSE, 1)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("device")
    parser.add_argument("rate", type=int)
    parser.add_argument("record")
    parser.add_argument("--threshold", type=float, default=0.9)
    args = parser.parse_args()
    played = read_raw(args.device)
    recorded, record_rate = read_wav(args.record)
    recorded = resample(recorded, record_rate, args.rate)
    start_rec, start_played = onset(recorded), onset(played)
    if start_rec is None or start_played is None:
        print("no music found in", args.record if start_rec is None else args.device)
        return 2
    size = int(PIECE * args.rate)
    if len(recorded) < start_rec + PIECES * size:
        print("the recording holds less than a second of music")
        return 2
    peaks, shifts = [], []
    shift = start_played - start_rec  # where the recording's sample i is heard: i + shift
    reach = int(FIRST_SEARCH * args.rate)
    for k in range(PIECES):
        begin = start_rec + k * size
        piece = recorded[begin:begin + size]
        if sum(v * v for v in piece) < QUIET:
            continue
        peak, lag = align(piece, played, begin + shift, reach)
        peaks.append(peak)
        shift = lag - begin
        shifts.append(shift)
        reach = int(SEARCH * args.rate)
    if not peaks:
        print("the first second of the recording is too quiet to compare")
        return 2
    median = statistics.median(peaks)
    ms = [(s - (start_played - start_rec)) * 1000 / args.rate for s in shifts]
    print(f"music starts {start_rec / args.rate:.3f} s into the recording and "
          f"{start_played / args.rate:.3f} s into the device's output; {len(peaks)} pieces of "
          f"{PIECE * 1000:.0f} ms, lags {min(ms):+.2f} to {max(ms):+.2f} ms from the onsets; "
          f"correlation median {median:.4f}, lowest {min(peaks):.4f}")
    return 0 if median > args.threshold else 1


if __name__ == "__main__":
    sys.exit(main())
