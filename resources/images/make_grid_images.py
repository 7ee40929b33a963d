#!/usr/bin/env python3
"""Draws the grid's own bitmaps, shown by a cell whose value is "#BMP(name)":
the picture placeholders 2050 (picture not available), 2051 (picture file
not readable) and 2052 (download under way), and the folder and tree glyphs
of grouped lists. Run it again after changing a colour or a size; the PNGs
beside it are its output (bmp<name>.png)."""
import struct
import zlib

CLEAR = (0, 0, 0, 0)
FRAME = (128, 128, 128, 255)
PAPER = (255, 255, 255, 255)
RED = (200, 0, 0, 255)
BLUE = (0, 90, 200, 255)
LINE = (96, 96, 96, 255)
FOLDER = (232, 184, 48, 255)
FOLDER_DARK = (160, 112, 16, 255)
SUM = (0, 128, 0, 255)


def png(path, pixels):
    height = len(pixels)
    width = len(pixels[0])
    raw = bytearray()
    for row in pixels:
        raw.append(0)
        for p in row:
            raw.extend(p)

    def chunk(kind, data):
        c = struct.pack(">I", len(data)) + kind + data
        return c + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(raw), 9))
                + chunk(b"IEND", b""))


def canvas(w, h):
    return [[CLEAR] * w for _ in range(h)]


def rect(px, x0, y0, x1, y1, colour, fill=None):
    for y in range(y0, y1 + 1):
        for x in range(x0, x1 + 1):
            edge = x in (x0, x1) or y in (y0, y1)
            if edge:
                px[y][x] = colour
            elif fill:
                px[y][x] = fill


def hline(px, x0, x1, y, colour):
    for x in range(x0, x1 + 1):
        px[y][x] = colour


def vline(px, x, y0, y1, colour):
    for y in range(y0, y1 + 1):
        px[y][x] = colour


def placeholder(kind):
    px = canvas(16, 16)
    rect(px, 1, 1, 14, 14, FRAME, PAPER)
    if kind == 2050:  # nothing to show: a grey cross
        for i in range(4, 12):
            px[i][i] = FRAME
            px[i][15 - i] = FRAME
    elif kind == 2051:  # unreadable: a red cross
        for i in range(4, 12):
            px[i][i] = RED
            px[i][15 - i] = RED
            px[i][i + 1 if i < 11 else i] = RED
    else:  # under way: three blue dots
        for x in (4, 7, 10):
            rect(px, x, 7, x + 1, 8, BLUE, BLUE)
    return px


def folder(w, h, open_, sign):
    px = canvas(w, h)
    top = (h - 12) // 2
    rect(px, 2, top + 2, 15, top + 11, FOLDER_DARK, FOLDER)
    hline(px, 2, 7, top + 1, FOLDER_DARK)
    if open_:
        hline(px, 4, 15, top + 5, FOLDER_DARK)
    # The sign right of the folder: + closed, - open, sigma a summary.
    cx, cy = 24, h // 2
    rect(px, cx - 5, cy - 5, cx + 5, cy + 5, LINE, PAPER)
    if sign == "+":
        hline(px, cx - 3, cx + 3, cy, LINE)
        vline(px, cx, cy - 3, cy + 3, LINE)
    elif sign == "-":
        hline(px, cx - 3, cx + 3, cy, LINE)
    else:
        hline(px, cx - 3, cx + 3, cy - 3, SUM)
        hline(px, cx - 3, cx + 3, cy + 3, SUM)
        for i in range(3):
            px[cy - 2 + i][cx - 2 + i] = SUM
            px[cy + 2 - i][cx - 2 + i] = SUM
    return px


def tree_folder(w, h, open_):
    px = canvas(w, h)
    rect(px, 1, 3, w - 2, h - 2, FOLDER_DARK, FOLDER)
    hline(px, 1, 6, 2, FOLDER_DARK)
    if open_:
        hline(px, 3, w - 2, 7, FOLDER_DARK)
    return px


def connector(w, h, up, down, right):
    px = canvas(w, h)
    cx, cy = w // 2, h // 2
    if up:
        vline(px, cx, 0, cy, LINE)
    if down:
        vline(px, cx, cy, h - 1, LINE)
    if right:
        hline(px, cx, w - 1, cy, LINE)
    return px


def main():
    import os
    here = os.path.dirname(os.path.abspath(__file__))
    images = {
        "2050": placeholder(2050),
        "2051": placeholder(2051),
        "2052": placeholder(2052),
        "FOLDER_PLUS": folder(40, 16, False, "+"),
        "FOLDER_MINUS": folder(40, 19, True, "-"),
        "FOLDER_SUM": folder(40, 16, False, "s"),
        "TEE_CONN2": connector(40, 24, True, True, True),
        "ANGLE_CONN2": connector(40, 24, True, False, True),
        "FOLDER_CLOSE": tree_folder(17, 15, False),
        "FOLDER_OPEN": tree_folder(18, 15, True),
        "HORZ_CONN": connector(40, 16, False, False, True),
        "VERT_CONN1": connector(16, 16, True, True, False),
        "TEE_CONN3": connector(20, 24, True, True, True),
        "ANGLE_CONN3": connector(24, 24, True, False, True),
    }
    for name, px in images.items():
        png(os.path.join(here, "bmp%s.png" % name), px)


if __name__ == "__main__":
    main()
