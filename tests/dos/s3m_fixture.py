"""Small S3M modules for the DOSBox checks, written byte by byte.

Only the fields the show reads are filled (the module reader's offsets):
header, order list, parapointers, 80-byte instrument headers, packed
patterns, unsigned 8-bit sample data, each piece on a 16-byte paragraph.
"""
import math
import struct

HEADER_SIZE = 0x60
INSTRUMENT_SIZE = 0x50
UNUSED_CHANNEL = 255
COMMAND_BREAK = 3  # C
NOTE_CUT = 0xFE
EVENT_NOTE = 0x20
EVENT_VOLUME = 0x40
EVENT_COMMAND = 0x80
SAMPLE_LOOPS = 0x01


def sine_loop(cycles=8, length=256, amplitude=100):
    """A looping sample of whole sine cycles, unsigned 8-bit (128 is silence)."""
    return bytes(128 + round(amplitude * math.sin(2 * math.pi * cycles * i / length))
                 for i in range(length))


def event(channel, note=None, instrument=0, volume=None, command=None, info=0):
    flags = channel
    body = b""
    if note is not None:
        flags |= EVENT_NOTE
        body += bytes([note, instrument])
    if volume is not None:
        flags |= EVENT_VOLUME
        body += bytes([volume])
    if command is not None:
        flags |= EVENT_COMMAND
        body += bytes([command, info])
    return bytes([flags]) + body


def pattern(rows):
    """rows: a list of lists of events; each row ends with a 0 byte."""
    return b"".join(b"".join(events) + b"\0" for events in rows)


def _pad(data):
    return data + b"\0" * (-len(data) % 16)


def module(orders, patterns, instruments, channels, speed=6, tempo=125, title=b"fixture"):
    """instruments: (sample bytes, loops, volume, c2speed) tuples; channels:
    up to 32 channel settings (the rest unused)."""
    settings = list(channels) + [UNUSED_CHANNEL] * (32 - len(channels))
    header = bytearray(HEADER_SIZE)
    header[0:len(title)] = title
    header[0x1C] = 0x1A
    header[0x1D] = 16
    struct.pack_into("<HHH", header, 0x20, len(orders), len(instruments), len(patterns))
    struct.pack_into("<HH", header, 0x28, 0x1320, 2)
    header[0x2C:0x30] = b"SCRM"
    header[0x30:0x34] = bytes([64, speed, tempo, 0xB0])
    header[0x40:0x60] = bytes(settings)

    tables_size = len(orders) + 2 * len(instruments) + 2 * len(patterns)
    at = len(_pad(bytes(HEADER_SIZE + tables_size)))
    instrument_at = []
    for _ in instruments:
        instrument_at.append(at)
        at += INSTRUMENT_SIZE
    pattern_at = []
    for data in patterns:
        pattern_at.append(at)
        at += len(_pad(bytes(len(data) + 2)))
    sample_at = []
    for sample, *_ in instruments:
        sample_at.append(at)
        at += len(_pad(sample))

    out = bytearray(header)
    out += bytes(orders)
    out += b"".join(struct.pack("<H", a // 16) for a in instrument_at)
    out += b"".join(struct.pack("<H", a // 16) for a in pattern_at)
    out = bytearray(_pad(bytes(out)))
    for (sample, loops, volume, c2speed), place in zip(instruments, sample_at):
        record = bytearray(INSTRUMENT_SIZE)
        record[0] = 1
        struct.pack_into("<H", record, 0x0E, place // 16)
        struct.pack_into("<III", record, 0x10, len(sample), 0 if loops else 0,
                         len(sample) if loops else 0)
        record[0x1C] = volume
        record[0x1F] = SAMPLE_LOOPS if loops else 0
        struct.pack_into("<I", record, 0x20, c2speed)
        record[0x4C:0x50] = b"SCRS"
        out += record
    for data in patterns:
        out += _pad(struct.pack("<H", min(len(data) + 2, 0xFFFF)) + data)
    for sample, *_ in instruments:
        out += _pad(sample)
    return bytes(out)


# The melody of the short song: semitones above C-4, one note every three orders.
MELODY = [0, 4, 7, 12, 7, 4, 2, 5, 9, 14, 9, 5, 4, 7, 11, 16, 11, 7, 0, 7, 12]
ORDERS_PER_NOTE = 3
CLOSING_ORDER = 63


def note_byte(semitones, octave=4):
    octave += semitones // 12
    return octave << 4 | semitones % 12


def short_song():
    """One channel, speed 6, tempo 125 (a tick every 20 ms, a row every 120 ms):
    orders 0 to 62 are one row each, a note on every third order held for two
    rows and then cut; order 63 is a whole pattern, in which the show closes at
    row 12. About 9 seconds to the closing picture."""
    patterns, index = [], {}

    def one_row(events):
        data = pattern([list(events) + [event(1, command=COMMAND_BREAK)]])
        if data not in index:
            index[data] = len(patterns)
            patterns.append(data)
        return index[data]

    orders = []
    for k in range(CLOSING_ORDER):
        step, phase = divmod(k, ORDERS_PER_NOTE)
        if phase == 0:
            orders.append(one_row([event(0, note=note_byte(MELODY[step]), instrument=1)]))
        elif phase == 1:
            orders.append(one_row([]))
        else:
            orders.append(one_row([event(0, note=NOTE_CUT)]))
    orders.append(len(patterns))
    patterns.append(pattern([[] for _ in range(64)]))
    # Channel 1 carries only the breaks: it is in use, on the right.
    return module(orders, patterns, [(sine_loop(), True, 48, 8363)], channels=[0, 8])


def with_channels(song, count):
    """The song with count channels in use (settings 0..15 repeated)."""
    data = bytearray(song)
    data[0x40:0x60] = bytes([n % 16 for n in range(count)] + [UNUSED_CHANNEL] * (32 - count))
    return bytes(data)


def with_signature(song, signature):
    data = bytearray(song)
    data[0x2C:0x30] = signature
    return bytes(data)


def big_patterns(count=12):
    """count patterns of the largest size a length word can state, all empty
    rows: the heap runs out before the last of them is loaded."""
    empty = b"\0" * (0xFFFF - 2)
    return module([0], [empty] * count, [(sine_loop(), True, 48, 8363)], channels=[0])
