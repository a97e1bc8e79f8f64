#!/usr/bin/env python3
"""Makes the desktop icons of the game from its own art: the cover of the first demo song, cut to a
rounded square on a transparent ground, written in every hicolor size the install uses.

    python3 tools/icons/make_icons.py     # writes packaging/icons/<N>x<N>/tambrel.png

Python 3 standard library only; the results are committed, so a build needs nothing of this.
"""
import os
import struct
import sys
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SOURCE = os.path.join(ROOT, "assets", "songs", "morning-lanterns.png")
OUT = os.path.join(ROOT, "packaging", "icons")
SIZES = (16, 22, 24, 32, 48, 64, 128, 256)
# The square fills this share of the icon and its corners are rounded by this share of its side,
# the proportions of the usual app icons of a desktop's launcher.
FILL = 0.92
CORNER = 0.2


def read_png(path):
    """Width, height and rows of (r, g, b, a) floats from an 8-bit RGB or RGBA PNG."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(path + " is no PNG")
    pos, idat = 8, b""
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if depth != 8 or colour not in (2, 6) or interlace:
                raise ValueError(path + ": only 8-bit RGB or RGBA, not interlaced")
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    channels = 3 if colour == 2 else 4
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        start = y * (stride + 1)
        kind, line = raw[start], bytearray(raw[start + 1:start + 1 + stride])
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b = previous[i]
            c = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + a) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + b) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 0xFF
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 0xFF
        rows.append([tuple(line[x * channels:x * channels + channels]) + ((255,) if channels == 3 else ())
                     for x in range(width)])
        previous = line
    return width, height, rows


def coverage(x, y, size):
    """How much of the pixel (x, y) of a size-pixel icon the rounded square covers, 0 to 1."""
    side = size * FILL
    lo, radius = (size - side) / 2, side * CORNER
    hits = 0
    for sy in range(4):
        for sx in range(4):
            px, py = x + (sx + 0.5) / 4, y + (sy + 0.5) / 4
            dx = max(lo + radius - px, 0, px - (lo + side - radius))
            dy = max(lo + radius - py, 0, py - (lo + side - radius))
            inside = lo <= px <= lo + side and lo <= py <= lo + side and dx * dx + dy * dy <= radius * radius
            hits += inside
    return hits / 16


def icon(art, size):
    """RGBA bytes of one icon: the art averaged down over the square, then cut to its shape."""
    width, height, rows = art
    side = size * FILL
    lo = (size - side) / 2
    out = bytearray()
    for y in range(size):
        out.append(0)  # filter type none
        for x in range(size):
            # The art pixels under this icon pixel, averaged (box filter).
            x0 = int(max(0.0, (x - lo) / side) * width)
            x1 = max(x0 + 1, int(min(1.0, (x + 1 - lo) / side) * width))
            y0 = int(max(0.0, (y - lo) / side) * height)
            y1 = max(y0 + 1, int(min(1.0, (y + 1 - lo) / side) * height))
            x0, x1 = min(x0, width - 1), min(x1, width)
            y0, y1 = min(y0, height - 1), min(y1, height)
            total = [0, 0, 0]
            for yy in range(y0, y1):
                for xx in range(x0, x1):
                    for c in range(3):
                        total[c] += rows[yy][xx][c]
            count = (x1 - x0) * (y1 - y0)
            alpha = round(coverage(x, y, size) * 255)
            out += bytes(round(t / count) for t in total) + bytes((alpha,))
    return bytes(out)


def write_png(path, size, pixels):
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)  # 8-bit RGBA
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(pixels, 9))
                + chunk(b"IEND", b""))


def main():
    art = read_png(SOURCE)
    for size in SIZES:
        folder = os.path.join(OUT, "%dx%d" % (size, size))
        os.makedirs(folder, exist_ok=True)
        write_png(os.path.join(folder, "tambrel.png"), size, icon(art, size))
    print("wrote %d icons under %s" % (len(SIZES), os.path.relpath(OUT, ROOT)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
