"""Song artwork: a 256x256 PNG with a diagonal gradient and one light shape, written with zlib."""

import math
import struct
import zlib

SIZE = 256


def _inside(shape, x, y):
    """x, y in -1..1 from the centre; True where the shape covers the pixel."""
    r = math.hypot(x, y)
    if shape == "circle":
        # a sun rising over a striped horizon
        if y < 0.05:
            return r < 0.5
        return abs(x) < 0.5 and any(lo < y < hi for lo, hi in ((0.12, 0.17), (0.24, 0.28), (0.35, 0.38)))
    if shape == "diamond":
        return abs(x) + abs(y) < 0.6 and not abs(x) + abs(y) < 0.3
    if shape == "kite":
        return abs(x) / 0.45 + abs(y + 0.1) / (0.7 if y < -0.1 else 0.45) < 1 or (abs(x - y * 0.2) < 0.02 and y > 0.3)
    if shape == "waves":
        return any(abs(y - (k * 0.28 - 0.28) - 0.08 * math.sin(x * 7 + k)) < 0.045 for k in range(3))
    if shape == "triangle":
        return y > -0.55 and y < 0.45 and abs(x) < (y + 0.55) * 0.6
    if shape == "flame":
        # a drop-shaped flame with a flickering edge and a hollow core
        width = 0.38 * ((y + 0.72) / 0.87) ** 1.6 if -0.72 < y < 0.15 else 0.0
        outer = math.hypot(x, y - 0.15) < 0.38 or abs(x + 0.04 * math.sin(y * 10)) < width
        inner = math.hypot(x, y - 0.2) < 0.16 or (-0.2 < y < 0.2 and abs(x) < 0.16 * ((y + 0.2) / 0.4) ** 1.5)
        return outer and not inner
    raise ValueError(shape)


def _mix(a, b, t):
    return tuple(int(round(a[i] + (b[i] - a[i]) * t)) for i in range(3))


def render(shape, top, bottom):
    """Raw RGB rows of the picture."""
    light = _mix(top, (255, 255, 255), 0.75)
    rows = []
    samples = [(0.25, 0.25), (0.75, 0.25), (0.25, 0.75), (0.75, 0.75)]
    for py in range(SIZE):
        row = bytearray(b"\x00")  # filter type none
        for px in range(SIZE):
            t = (px * 0.35 + py) / (SIZE * 1.35)
            base = _mix(top, bottom, t)
            cover = sum(
                _inside(shape, (px + sx) / SIZE * 2 - 1, (py + sy) / SIZE * 2 - 1) for sx, sy in samples
            ) / len(samples)
            row += bytes(_mix(base, light, cover * 0.9))
        rows.append(bytes(row))
    return b"".join(rows)


def _chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


def write_png(path, shape, top, bottom):
    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 2, 0, 0, 0)  # 8-bit RGB
    data = b"\x89PNG\r\n\x1a\n" + _chunk(b"IHDR", header)
    data += _chunk(b"IDAT", zlib.compress(render(shape, top, bottom), 9)) + _chunk(b"IEND", b"")
    with open(path, "wb") as out:
        out.write(data)
