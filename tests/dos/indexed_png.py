"""Reads an 8-bit palette PNG (DOSBox's screenshots, the recorder's frames)
into its size, palette and rows of colour indices. Pure Python, zlib only."""
import struct
import zlib

SIGNATURE = b"\x89PNG\r\n\x1a\n"
INDEXED = 3


def _paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    return a if pa <= pb and pa <= pc else (b if pb <= pc else c)


def _unfilter(kind, row, previous):
    out = bytearray(row)
    for i in range(len(out)):
        left = out[i - 1] if i > 0 else 0
        up = previous[i]
        corner = previous[i - 1] if i > 0 else 0
        if kind == 1:
            out[i] = (out[i] + left) & 0xFF
        elif kind == 2:
            out[i] = (out[i] + up) & 0xFF
        elif kind == 3:
            out[i] = (out[i] + (left + up) // 2) & 0xFF
        elif kind == 4:
            out[i] = (out[i] + _paeth(left, up, corner)) & 0xFF
    return bytes(out)


def read(path):
    """(width, height, palette as (r, g, b) tuples, list of row bytes)."""
    with open(path, "rb") as f:
        data = f.read()
    if not data.startswith(SIGNATURE):
        raise ValueError(f"{path}: not a PNG")
    at, idat, palette = len(SIGNATURE), b"", []
    width = height = 0
    while at < len(data):
        length, kind = struct.unpack_from(">I4s", data, at)
        body = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if depth != 8 or colour != INDEXED or interlace != 0:
                raise ValueError(f"{path}: not an 8-bit palette PNG")
        elif kind == b"PLTE":
            palette = [tuple(body[i:i + 3]) for i in range(0, len(body), 3)]
        elif kind == b"IDAT":
            idat += body
        at += 12 + length
    raw = zlib.decompress(idat)
    rows, previous = [], bytes(width)
    for y in range(height):
        start = y * (width + 1)
        previous = _unfilter(raw[start], raw[start + 1:start + 1 + width], previous)
        rows.append(previous)
    return width, height, palette, rows
