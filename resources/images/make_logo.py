#!/usr/bin/env python3
"""Draws the live-update program's window picture IDB_LOGO (renuvo_logo.png,
330 x 221, the window's size): a blue band with two arrows turning round a
disk, over a light body where the progress bar, the status line and the
orange buttons sit. Run it again after changing a colour or a size."""
import math
import os

from make_wait_images import png, mix

W, H = 330, 221
BAND = 112
TOP, BOTTOM = (24, 64, 132), (58, 116, 196)
BODY_TOP, BODY_BOTTOM = (244, 246, 251), (222, 228, 240)
ARROW = (224, 160, 0)
DISK = (250, 250, 252)


def arrows(x, y):
    """1 on the ring of two turning arrows (with heads), 2 inside the disk."""
    cx, cy, r = W / 2.0, BAND / 2.0, 34.0
    dx, dy = x + 0.5 - cx, y + 0.5 - cy
    d = math.hypot(dx, dy)
    a = math.degrees(math.atan2(dy, dx)) % 360
    if d < r - 12:
        return 2
    for start in (20, 200):
        end = start + 140
        if r - 6 <= d <= r + 6 and start <= a <= end:
            return 1
        # the head: a triangle ahead of the arc's end
        t = (a - end) % 360
        if t < 22 and abs(d - r) <= 13 * (1 - t / 22.0):
            return 1
    return 0


def logo():
    pixels = []
    for y in range(H):
        row = []
        for x in range(W):
            if y < BAND:
                c = mix(TOP, BOTTOM, y / float(BAND))
                k = arrows(x, y)
                if k == 1:
                    c = ARROW
                elif k == 2:
                    c = mix(DISK, c, 0.15)
            elif y < BAND + 3:
                c = ARROW
            else:
                c = mix(BODY_TOP, BODY_BOTTOM, (y - BAND) / float(H - BAND))
            row.append(c + (255,))
        pixels.append(row)
    return pixels


if __name__ == "__main__":
    here = os.path.dirname(os.path.abspath(__file__))
    png(os.path.join(here, "renuvo_logo.png"), W, H, logo(), False)
