#!/usr/bin/env python3
"""Draws the images of the popup's buttons, in the Tango palette:

    extension/icons/make_icons.py extension/icons

writes locked, loggedon, save and webforms, each at 16 and 32 pixels
(NAME-16.png, NAME-32.png). The extension's own icon (zorvik-N.png) is the
desktop program's (desktop/make_icon.py). Drawn here for this project, with
no picture of any other source; the files are committed, so the build does
not run this. Pure Python (zlib only), rendered as the desktop icon is.
"""
import math
import os
import sys

# The desktop icon's renderer and PNG writer draw these too.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "desktop"))
from make_icon import png, render  # noqa: E402

# Tango colours.
SKY = (0x34, 0x65, 0xA4)
SKY_DARK = (0x20, 0x4A, 0x87)
SKY_LIGHT = (0x72, 0x9F, 0xCF)
ALUMINIUM = (0xD3, 0xD7, 0xCF)
ALUMINIUM_DARK = (0x88, 0x8A, 0x85)
BUTTER = (0xED, 0xD4, 0x00)
BUTTER_DARK = (0xC4, 0xA0, 0x00)
CHAMELEON = (0x73, 0xD2, 0x16)
CHAMELEON_DARK = (0x4E, 0x9A, 0x06)
PAPER = (0xFF, 0xFF, 0xFF)
CHARCOAL = (0x2E, 0x34, 0x36)
SCARLET = (0xCC, 0x00, 0x00)


def box(x, y, left, top, right, bottom, radius=0.0):
    if not (left <= x <= right and top <= y <= bottom):
        return False
    if radius <= 0:
        return True
    cx = min(max(x, left + radius), right - radius)
    cy = min(max(y, top + radius), bottom - radius)
    return (x - cx) ** 2 + (y - cy) ** 2 <= radius ** 2


def bow(x, y, cx, cy, outer, width, legs_to, open_shift=0.0):
    """A padlock's bow: a half ring over two legs; open_shift lifts it."""
    cy -= open_shift
    inner = outer - width
    if y <= cy:
        return inner <= math.hypot(x - cx, y - cy) <= outer
    right_leg = cx + inner <= x <= cx + outer and y <= legs_to
    left_leg = cx - outer <= x <= cx - inner and y <= (cy + 0.06 if open_shift else legs_to)
    return right_leg or left_leg


def padlock(x, y, open_):
    """Closed (locked) in aluminium and scarlet, or open (logged on) in green."""
    body, body_dark = (CHAMELEON, CHAMELEON_DARK) if open_ else (BUTTER, BUTTER_DARK)
    colour = None
    if bow(x, y, 0.5 if not open_ else 0.66, 0.36, 0.25, 0.10, 0.52, 0.12 if open_ else 0.0):
        colour = ALUMINIUM_DARK
    if box(x, y, 0.14, 0.44, 0.86, 0.96, 0.08):
        colour = body if box(x, y, 0.19, 0.49, 0.81, 0.91, 0.05) else body_dark
        if math.hypot(x - 0.5, y - 0.64) <= 0.075 or (0.64 <= y <= 0.82 and abs(x - 0.5) <= 0.035):
            colour = CHARCOAL
    return colour


def form_card(x, y):
    """A web form: a sheet with two entry lines and a button."""
    if not box(x, y, 0.06, 0.08, 0.94, 0.92, 0.08):
        return None
    if not box(x, y, 0.11, 0.13, 0.89, 0.87, 0.05):
        return SKY_DARK
    if box(x, y, 0.20, 0.24, 0.80, 0.38) or box(x, y, 0.20, 0.47, 0.80, 0.61):
        return SKY_LIGHT if not (box(x, y, 0.24, 0.28, 0.76, 0.34) or box(x, y, 0.24, 0.51, 0.76, 0.57)) else PAPER
    if box(x, y, 0.48, 0.69, 0.80, 0.80, 0.03):
        return SKY
    return PAPER


def save(x, y):
    """Saving a form: the form sheet with a green arrow going into it."""
    colour = form_card(x * 1.12 + 0.02, y * 1.0)
    shaft = abs(x - 0.30) <= 0.09 and 0.02 <= y <= 0.50
    head = 0.46 <= y <= 0.74 and abs(x - 0.30) <= 0.24 - (y - 0.46) * 0.86
    if shaft or head:
        inner_shaft = abs(x - 0.30) <= 0.05 and 0.05 <= y <= 0.52
        inner_head = 0.49 <= y <= 0.68 and abs(x - 0.30) <= 0.17 - (y - 0.49) * 0.86
        colour = CHAMELEON if inner_shaft or inner_head else CHAMELEON_DARK
    return colour


PICTURES = {
    "locked": lambda x, y: padlock(x, y, False),
    "loggedon": lambda x, y: padlock(x, y, True),
    "save": save,
    "webforms": form_card,
}


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    for name, draw in PICTURES.items():
        for size in (16, 32):
            with open(os.path.join(folder, f"{name}-{size}.png"), "wb") as out:
                out.write(png(size, render(size, draw)))


if __name__ == "__main__":
    main()
