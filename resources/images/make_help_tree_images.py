#!/usr/bin/env python3
"""Draws the help tree's images: two strips of six 16 x 16 pictures, one for
the integrated look (help2246.png) and one for the classic look
(help5560.png). In order: closed class or root, open class or root, standard
document, customised document, removed standard document, removed customised
document. Run it again after changing a colour; the PNGs beside it are its
output."""
import os
import struct
import zlib

SIZE = 16
CLEAR = (0, 0, 0, 0)


def png(path, width, height, pixels):
    raw = bytearray()
    for y in range(height):
        raw.append(0)
        for x in range(width):
            raw.extend(pixels[y][x])

    def chunk(kind, data):
        c = struct.pack(">I", len(data)) + kind + data
        return c + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(raw), 9))
                + chunk(b"IEND", b""))


def rgba(c):
    return (c[0], c[1], c[2], 255)


def folder(open_, palette):
    body, edge, tab = palette["folder"], palette["folderEdge"], palette["folderTab"]
    img = [[CLEAR] * SIZE for _ in range(SIZE)]
    for y in range(3, 14):
        for x in range(1, 15):
            if y == 3 and not (1 <= x <= 6):
                continue
            border = x in (1, 14) or y in (3, 13) or (y == 4 and x > 6)
            img[y][x] = rgba(edge if border else (tab if y < 6 else body))
    if open_:
        # the lifted front of an open folder
        for y in range(7, 14):
            shift = (13 - y) // 2
            for x in range(2 + shift, 16 - shift if 16 - shift <= 16 else 16):
                if x >= SIZE:
                    continue
                border = y in (7, 13) or x == 2 + shift or x == 15 - shift
                img[y][x] = rgba(edge if border else palette["folderOpen"])
    return img


def page(mark, removed, palette):
    img = [[CLEAR] * SIZE for _ in range(SIZE)]
    paper, edge, line = palette["paper"], palette["pageEdge"], palette["line"]
    for y in range(1, 15):
        for x in range(3, 13):
            if x >= 10 and y < 1 + (x - 9):  # dog-ear
                continue
            border = x in (3, 12) or y in (1, 14) or (x >= 9 and y == 1 + (x - 9))
            img[y][x] = rgba(edge if border else paper)
    for y in (5, 7, 9, 11):
        for x in range(5, 11):
            img[y][x] = rgba(line)
    if mark:
        # the customised document's corner badge
        for y in range(9, 15):
            for x in range(9, 15):
                if (x - 11.5) ** 2 + (y - 11.5) ** 2 <= 7.5:
                    img[y][x] = rgba(palette["badge"])
    if removed:
        cross = palette["cross"]
        for i in range(2, 14):
            for d in (0, 1):
                if 0 <= i + d < SIZE:
                    img[i][i + d] = rgba(cross)
                    img[i][SIZE - 1 - i - d] = rgba(cross)
    return img


def strip(palette):
    images = [folder(False, palette), folder(True, palette), page(False, False, palette), page(True, False, palette),
              page(False, True, palette), page(True, True, palette)]
    return [sum((images[i][y] for i in range(6)), []) for y in range(SIZE)]


INTEGRATED = {
    "folder": (244, 200, 96), "folderEdge": (176, 128, 40), "folderTab": (232, 184, 72),
    "folderOpen": (252, 220, 130), "paper": (255, 255, 255), "pageEdge": (90, 110, 140),
    "line": (70, 120, 200), "badge": (40, 160, 80), "cross": (210, 40, 40),
}
CLASSIC = {
    "folder": (255, 255, 128), "folderEdge": (128, 128, 0), "folderTab": (224, 224, 96),
    "folderOpen": (255, 255, 192), "paper": (255, 255, 255), "pageEdge": (0, 0, 0),
    "line": (0, 0, 128), "badge": (0, 128, 0), "cross": (192, 0, 0),
}

if __name__ == "__main__":
    here = os.path.dirname(os.path.abspath(__file__))
    png(os.path.join(here, "help2246.png"), SIZE * 6, SIZE, strip(INTEGRATED))
    png(os.path.join(here, "help5560.png"), SIZE * 6, SIZE, strip(CLASSIC))
