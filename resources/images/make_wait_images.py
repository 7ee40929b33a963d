#!/usr/bin/env python3
"""Draws the please-wait box's pictures: bitmap 2258 (the shaped box; pure
black is the see-through part) and icon 2196 (an hourglass). Run it again
after changing a colour or a size; the PNGs beside it are its output."""
import struct
import zlib


def png(path, width, height, pixels, alpha):
    raw = bytearray()
    for y in range(height):
        raw.append(0)
        for x in range(width):
            raw.extend(pixels[y][x][: 4 if alpha else 3])

    def chunk(kind, data):
        c = struct.pack(">I", len(data)) + kind + data
        return c + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6 if alpha else 2, 0, 0, 0)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(raw), 9))
                + chunk(b"IEND", b""))


def inside_rounded(x, y, w, h, r):
    cx = min(max(x, r), w - 1 - r)
    cy = min(max(y, r), h - 1 - r)
    return (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def mix(a, b, t):
    return tuple(int(a[i] + (b[i] - a[i]) * t) for i in range(3))


def hourglass(x, y, size):
    """0 outside, 1 frame, 2 glass, 3 sand, for a size x size hourglass."""
    s = size
    if y < 3 or y >= s - 3:
        return 1 if 2 <= x < s - 2 else 0
    half = (s - 6) / 2.0
    d = abs((y - 3) - half + 0.5)
    w = 2 + (d / half) * (s / 2.0 - 5)
    mid = s / 2.0
    if abs(x + 0.5 - mid) > w + 1:
        return 0
    if abs(x + 0.5 - mid) > w:
        return 1
    lower = y - 3 > half
    if (lower and d > half * 0.35) or (not lower and d < half * 0.55 and d > 1) or abs(x + 0.5 - mid) < 1:
        return 3
    return 2


def wait_bitmap():
    w, h = 380, 250
    band = 70
    top, bottom = (24, 64, 132), (58, 116, 196)
    body = (244, 246, 251)
    edge = (36, 78, 150)
    pixels = []
    for y in range(h):
        row = []
        for x in range(w):
            if not inside_rounded(x, y, w, h, 22):
                row.append((0, 0, 0))
                continue
            if not inside_rounded(x, y, w, h, 22) or not all(
                    inside_rounded(x + dx, y + dy, w, h, 22) for dx, dy in ((-2, 0), (2, 0), (0, -2), (0, 2))):
                row.append(edge)
                continue
            if y < band:
                colour = mix(top, bottom, y / band)
                hx, hy = x - 28, y - 19
                if 0 <= hx < 32 and 0 <= hy < 32:
                    part = hourglass(hx, hy, 32)
                    colour = {0: colour, 1: (230, 236, 246), 2: (196, 214, 240), 3: (246, 196, 74)}[part]
                row.append(colour)
            elif y < band + 3:
                row.append((246, 196, 74))
            else:
                # a soft wave under the band, then the plain body for the text
                t = (y - band) / float(h - band)
                row.append(mix((226, 234, 248), body, min(1.0, t * 2)))
        pixels.append(row)
    # three progress dots
    for i in range(3):
        cx, cy = 300 + i * 18, 168
        for y in range(cy - 5, cy + 6):
            for x in range(cx - 5, cx + 6):
                if (x - cx) ** 2 + (y - cy) ** 2 <= 25:
                    pixels[y][x] = mix((58, 116, 196), (196, 214, 240), i / 3.0)
    png("wait2258.png", w, h, pixels, False)


def wait_icon():
    s = 32
    pixels = []
    for y in range(s):
        row = []
        for x in range(s):
            part = hourglass(x, y, s)
            row.append({0: (0, 0, 0, 0), 1: (36, 78, 150, 255), 2: (214, 228, 248, 255),
                        3: (236, 172, 40, 255)}[part])
        pixels.append(row)
    png("wait2196.png", s, s, pixels, True)


if __name__ == "__main__":
    wait_bitmap()
    wait_icon()
