#!/usr/bin/env python3
"""Compares the first second of music that quarrytone played with what
quarrytone-record wrote for the same run.

usage: window_sound_match.py DEVICE.raw DEVICE_RATE RECORD.wav

DEVICE.raw is what SDL's disk audio driver wrote (signed 16-bit stereo at
DEVICE_RATE); RECORD.wav is the recorder's --wav at the card's own rate. The
recording is resampled to the device's rate with sox, both are mixed to mono,
the music's first second is found in each and aligned by the best lag, and the
normalised cross-correlation at that lag is printed. Exits 0 when it is above
0.9 (or the threshold given by --threshold), 1 when not, 2 on bad input.
"""
import argparse
import array
import math
import subprocess
import sys
import tempfile

ONSET = 64  # a sample this loud starts the music (the show starts in silence)
SEARCH = 0.100  # seconds either side of the onsets' alignment
COARSE = 8  # the lag is first searched at 1/COARSE of the rate


def read_mono(path):
    data = array.array("h")
    with open(path, "rb") as f:
        data.frombytes(f.read())
    if sys.byteorder != "little":
        data.byteswap()
    return [(data[i] + data[i + 1]) / 2 for i in range(0, len(data) - 1, 2)]


def resample(wav, rate):
    with tempfile.NamedTemporaryFile(suffix=".raw") as out:
        subprocess.run(["sox", wav, "-t", "raw", "-e", "signed", "-b", "16", "-c", "2",
                        "-L", out.name, "rate", "-v", str(rate)], check=True)
        return read_mono(out.name)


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


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("device")
    parser.add_argument("rate", type=int)
    parser.add_argument("record")
    parser.add_argument("--threshold", type=float, default=0.9)
    args = parser.parse_args()
    played = read_mono(args.device)
    recorded = resample(args.record, args.rate)
    start_rec, start_played = onset(recorded), onset(played)
    if start_rec is None or start_played is None:
        print("no music found in", args.record if start_rec is None else args.device)
        return 2
    second = recorded[start_rec:start_rec + args.rate]
    if len(second) < args.rate:
        print("the recording holds less than a second of music")
        return 2
    reach = int(SEARCH * args.rate)
    _, lag = best_lag(second, played, start_played, reach, COARSE)
    peak, lag = best_lag(second, played, lag, COARSE, 1)
    offset_ms = (lag - start_played) * 1000 / args.rate
    print(f"music starts {start_rec / args.rate:.3f} s into the recording and "
          f"{start_played / args.rate:.3f} s into the device's output; best lag "
          f"{offset_ms:+.2f} ms from the onsets; correlation {peak:.4f}")
    return 0 if peak > args.threshold else 1


if __name__ == "__main__":
    sys.exit(main())
