#!/usr/bin/env python3
"""Draws the application icons into config/icons/ (run by hand; the files are committed).

A teal rounded square with a white cross and a small amber capsule, drawn at
every size with 4x4 supersampling so small sizes stay crisp.
"""
import math
import os
import struct
import zlib

OUT = os.path.join(os.path.dirname(__file__), "..", "config", "icons")
TEAL = (15, 118, 110)
TEAL_DARK = (17, 94, 89)
WHITE = (255, 255, 255)
AMBER = (245, 158, 11)


def inside_rounded(x, y, x0, y0, x1, y1, r):
    cx = min(max(x, x0 + r), x1 - r)
    cy = min(max(y, y0 + r), y1 - r)
    return (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def sample(u, v):
    """Colour (r, g, b, a) at the unit-square point (u, v)."""
    if not inside_rounded(u, v, 0.04, 0.04, 0.96, 0.96, 0.2):
        return (0, 0, 0, 0)
    shade = TEAL if v < 0.55 else TEAL_DARK
    colour = shade
    # White cross, slightly above the centre.
    arm, reach, cx, cy = 0.11, 0.27, 0.45, 0.43
    if (abs(u - cx) <= arm and abs(v - cy) <= reach) or (abs(v - cy) <= arm and abs(u - cx) <= reach):
        colour = WHITE
    # Capsule at the lower right, tilted 45 degrees.
    du, dv = u - 0.75, v - 0.76
    a = (du + dv) / math.sqrt(2)
    b = (du - dv) / math.sqrt(2)
    if abs(b) <= 0.065 and abs(a) <= 0.15:
        colour = AMBER if a < 0 else WHITE
        if abs(a) > 0.085 and (abs(a) - 0.085) ** 2 + b * b > 0.065 ** 2:
            colour = shade
    return colour + (255,)


def render(size, ss=4):
    rows = []
    for y in range(size):
        row = bytearray()
        for x in range(size):
            acc = [0, 0, 0, 0]
            for sy in range(ss):
                for sx in range(ss):
                    r, g, b, a = sample((x + (sx + 0.5) / ss) / size, (y + (sy + 0.5) / ss) / size)
                    acc[0] += r * a
                    acc[1] += g * a
                    acc[2] += b * a
                    acc[3] += a
            alpha = acc[3] / (ss * ss)
            if acc[3]:
                row += bytes([round(acc[0] / acc[3]), round(acc[1] / acc[3]), round(acc[2] / acc[3]), round(alpha)])
            else:
                row += bytes(4)
        rows.append(bytes(row))
    return rows


def png(size):
    rows = render(size)
    raw = b"".join(b"\x00" + row for row in rows)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)  # 8-bit RGBA
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def ico(sizes):
    images = [png(s) for s in sizes]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, data in zip(sizes, images):
        dim = 0 if size >= 256 else size
        out += struct.pack("<BBBBHHII", dim, dim, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    return out + b"".join(images)


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, size in (("32x32.png", 32), ("128x128.png", 128), ("128x128@2x.png", 256)):
        with open(os.path.join(OUT, name), "wb") as f:
            f.write(png(size))
    with open(os.path.join(OUT, "icon.ico"), "wb") as f:
        f.write(ico([16, 24, 32, 48, 64, 128, 256]))


if __name__ == "__main__":
    main()
