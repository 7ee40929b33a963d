#!/usr/bin/env python3
"""Draws the client's own icons and writes them as Windows icon files.

The icon-code library ("IDI_<code>", each in 16, 24 and 32 pixels) and the
eleven built-in cell icons (numbers 7432 to 7442) are plain shapes drawn
here, so the files can be made again at any time:

    python3 resources/icons/make_icons.py

It also writes icons.qrc, which names each file as the client looks it up.
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def blank(w, h):
    return [[None] * w for _ in range(h)]


def put(img, x, y, c):
    if 0 <= y < len(img) and 0 <= x < len(img[0]):
        img[y][x] = c


def fill_rect(img, x0, y0, x1, y1, c):
    for y in range(y0, y1):
        for x in range(x0, x1):
            put(img, x, y, c)


def disc(img, cx, cy, r, c):
    for y in range(len(img)):
        for x in range(len(img[0])):
            if (x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2 <= r * r:
                img[y][x] = c


def triangle(img, c):
    h = len(img)
    w = len(img[0])
    for y in range(h):
        half = (y + 1) * w / (2.0 * h)
        for x in range(w):
            if abs(x + 0.5 - w / 2.0) <= half:
                img[y][x] = c


def line(img, x0, y0, x1, y1, c, t):
    steps = max(abs(x1 - x0), abs(y1 - y0)) * 4 + 1
    for i in range(int(steps) + 1):
        x = x0 + (x1 - x0) * i / steps
        y = y0 + (y1 - y0) * i / steps
        fill_rect(img, int(x - t / 2.0 + 0.5), int(y - t / 2.0 + 0.5),
                  int(x - t / 2.0 + 0.5) + t, int(y - t / 2.0 + 0.5) + t, c)


WHITE = (255, 255, 255)
BLACK = (0, 0, 0)


def code_icon(kind, s):
    img = blank(s, s)
    t = max(1, s // 8)
    if kind == 'ok':
        disc(img, s / 2.0, s / 2.0, s / 2.0, (13, 128, 38))
        line(img, s * 0.25, s * 0.5, s * 0.45, s * 0.7, WHITE, t)
        line(img, s * 0.45, s * 0.7, s * 0.75, s * 0.3, WHITE, t)
    elif kind == 'cross':
        disc(img, s / 2.0, s / 2.0, s / 2.0, (253, 35, 30))
        line(img, s * 0.3, s * 0.3, s * 0.7, s * 0.7, WHITE, t)
        line(img, s * 0.3, s * 0.7, s * 0.7, s * 0.3, WHITE, t)
    elif kind == 'warn':
        triangle(img, (237, 232, 12))
        fill_rect(img, s // 2 - t // 2 - (t == 1 and 0), s // 3, s // 2 - t // 2 + t, s * 3 // 4 - t, BLACK)
        fill_rect(img, s // 2 - t // 2, s - 2 * t - 1, s // 2 - t // 2 + t, s - t - 1, BLACK)
    elif kind == 'info':
        disc(img, s / 2.0, s / 2.0, s / 2.0, (67, 128, 241))
        fill_rect(img, s // 2 - t // 2, s // 4, s // 2 - t // 2 + t, s // 4 + t, WHITE)
        fill_rect(img, s // 2 - t // 2, s * 7 // 16, s // 2 - t // 2 + t, s * 3 // 4, WHITE)
    elif kind == 'doc':
        fill_rect(img, s // 8, 0, s - s // 8, s, (120, 120, 120))
        fill_rect(img, s // 8 + t, t, s - s // 8 - t, s - t, WHITE)
        for y in range(s // 4, s - s // 4, max(2, s // 6)):
            fill_rect(img, s // 4, y, s - s // 4, y + 1, (120, 120, 120))
    elif kind == 'arrow':
        fill_rect(img, s // 8, s * 3 // 8, s * 5 // 8, s * 5 // 8, (202, 0, 202))
        for y in range(s):
            half = s / 2.0 - abs(y + 0.5 - s / 2.0)
            for x in range(s * 5 // 8, s):
                if x - s * 5 // 8 < half:
                    img[y][x] = (202, 0, 202)
    return img


LINE = (128, 128, 128)
FOLDER = (232, 192, 64)
FOLDER_EDGE = (170, 128, 20)


def node_box(img, x0, y0, plus):
    # A square of 9 x 9 with a minus, and a plus when the node is closed.
    fill_rect(img, x0, y0, x0 + 9, y0 + 9, LINE)
    fill_rect(img, x0 + 1, y0 + 1, x0 + 8, y0 + 8, WHITE)
    fill_rect(img, x0 + 2, y0 + 4, x0 + 7, y0 + 5, BLACK)
    if plus:
        fill_rect(img, x0 + 4, y0 + 2, x0 + 5, y0 + 7, BLACK)


def folder(img, x0, y0, body, open_):
    fill_rect(img, x0, y0, x0 + 6, y0 + 2, FOLDER_EDGE)
    fill_rect(img, x0, y0 + 2, x0 + 16, y0 + 11, FOLDER_EDGE)
    fill_rect(img, x0 + 1, y0 + 3, x0 + 15, y0 + 10, body)
    if open_:
        fill_rect(img, x0 + 3, y0 + 5, x0 + 16, y0 + 11, FOLDER_EDGE)
        fill_rect(img, x0 + 4, y0 + 6, x0 + 15, y0 + 10, (250, 222, 120))


def builtin_icon(kind, w, h):
    # The tree glyphs of grouped list rows. Types 1-5 (38 wide) stand in
    # the column after a folder's level: 1 a closed folder, 2 an open one,
    # 3 a folder of totals, 4 and 5 the branch of a record (a tee while
    # records follow, an angle at the last). Types 6-11 (17 wide) draw a
    # tree: 6 an open node, 7 a closed node, 8 a leaf, 9 a tee, 10 an
    # angle, 11 a line that goes on.
    img = blank(w, h)
    mid = h // 2
    if kind in (1, 2):
        node_box(img, 2, 4, kind == 1)
        folder(img, 15, 3, FOLDER, kind == 2)
    elif kind == 3:
        folder(img, 15, 3, (236, 120, 110), False)
        fill_rect(img, 4, 4, 11, 5, (200, 30, 30))
        fill_rect(img, 4, 11, 11, 12, (200, 30, 30))
        line(img, 4, 5, 7, 8, (200, 30, 30), 1)
        line(img, 7, 8, 4, 11, (200, 30, 30), 1)
    elif kind in (4, 5):
        fill_rect(img, 9, 0, 10, h if kind == 4 else mid + 1, LINE)
        fill_rect(img, 9, mid, 24, mid + 1, LINE)
    elif kind in (6, 7):
        node_box(img, 4, 4, kind == 7)
    elif kind == 8:
        fill_rect(img, 8, mid, 13, mid + 1, LINE)
        fill_rect(img, 5, mid - 2, 9, mid + 3, (67, 128, 241))
    elif kind in (9, 10):
        fill_rect(img, 8, 0, 9, h if kind == 9 else mid + 1, LINE)
        fill_rect(img, 8, mid, w, mid + 1, LINE)
    else:
        fill_rect(img, 8, 0, 9, h, LINE)
    return img


def corner_icon(number):
    # The icons the subfile grid draws in its corners: 2212 a sheet of a
    # spreadsheet (the list may be exported), 2236 and 2237 the filler rows
    # after a list's records (rows added; rows that may be added).
    if number == 2212:
        img = blank(16, 16)
        fill_rect(img, 1, 1, 15, 15, (255, 255, 255))
        for x in (1, 5, 10, 14):
            line(img, x, 1, x, 14, (33, 115, 70), 1)
        for y in (1, 5, 9, 14):
            line(img, 1, y, 14, y, (33, 115, 70), 1)
        fill_rect(img, 1, 1, 15, 5, (33, 115, 70))
        return img
    if number == 2236:
        img = blank(13, 10)
        for y in (1, 4, 7):
            fill_rect(img, 1, y, 12, y + 2, (150, 150, 150))
        return img
    img = blank(17, 12)
    for y in (1, 5, 9):
        fill_rect(img, 1, y, 12, y + 2, (180, 180, 180))
    line(img, 14, 2, 14, 9, (67, 128, 241), 1)
    line(img, 12, 7, 14, 10, (67, 128, 241), 1)
    line(img, 16, 7, 14, 10, (67, 128, 241), 1)
    return img


def dib(img):
    h = len(img)
    w = len(img[0])
    header = struct.pack('<IiiHHIIiiII', 40, w, 2 * h, 1, 32, 0, 0, 0, 0, 0, 0)
    pixels = bytearray()
    for y in range(h - 1, -1, -1):
        for x in range(w):
            c = img[y][x]
            if c is None:
                pixels += bytes((0, 0, 0, 0))
            else:
                pixels += bytes((c[2], c[1], c[0], 255))
    stride = ((w + 31) // 32) * 4
    mask = bytearray()
    for y in range(h - 1, -1, -1):
        row = bytearray(stride)
        for x in range(w):
            if img[y][x] is None:
                row[x // 8] |= 0x80 >> (x % 8)
        mask += row
    return header + bytes(pixels) + bytes(mask)


def ico(images):
    out = bytearray(struct.pack('<HHH', 0, 1, len(images)))
    blobs = [dib(i) for i in images]
    offset = 6 + 16 * len(images)
    for img, blob in zip(images, blobs):
        h = len(img)
        w = len(img[0])
        out += struct.pack('<BBBBHHII', w % 256, h % 256, 0, 0, 1, 32, len(blob), offset)
        offset += len(blob)
    for blob in blobs:
        out += blob
    return bytes(out)


CODES = [('0001', 'ok'), ('0002', 'cross'), ('0003', 'warn'),
         ('0004', 'info'), ('0005', 'doc'), ('0006', 'arrow'),
         # The menus' more-information entry.
         ('Minf', 'info')]


def main():
    entries = []
    for code, kind in CODES:
        name = 'IDI_%s.ico' % code
        with open(os.path.join(HERE, name), 'wb') as f:
            f.write(ico([code_icon(kind, s) for s in (16, 24, 32)]))
        entries.append(('IDI_#%s' % code, name))
    for kind in range(1, 12):
        number = 7431 + kind
        w = 38 if kind <= 5 else 17
        name = 'builtin_%d.ico' % number
        with open(os.path.join(HERE, name), 'wb') as f:
            f.write(ico([builtin_icon(kind, w, 16)]))
        entries.append(('ICON_%d' % number, name))
    for number in (2212, 2236, 2237):
        name = 'corner_%d.ico' % number
        with open(os.path.join(HERE, name), 'wb') as f:
            f.write(ico([corner_icon(number)]))
        entries.append(('ICON_%d' % number, name))
    with open(os.path.join(HERE, 'icons.qrc'), 'w') as f:
        f.write('<!-- Written by make_icons.py. -->\n<RCC>\n  <qresource prefix="/icons">\n')
        for alias, name in entries:
            f.write('    <file alias="%s">%s</file>\n' % (alias, name))
        f.write('  </qresource>\n</RCC>\n')


if __name__ == '__main__':
    main()
