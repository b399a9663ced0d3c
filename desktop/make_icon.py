#!/usr/bin/env python3
"""Draws the program's icon (a gold padlock on a blue tile, in the Tango
palette) as PNG files of the sizes the desktop asks for:

    desktop/make_icon.py desktop/icons

writes keyward-16.png ... keyward-256.png. Drawn here for this project, with
no picture of any other source; the files are committed, so the build does not
run this. Pure Python (zlib only): each pixel is the mean of 4x4 samples.
"""
import math
import os
import struct
import sys
import zlib

SIZES = (16, 22, 24, 32, 48, 64, 128, 256)
SAMPLES = 4

# Tango colours.
SKY_DARK = (0x20, 0x4A, 0x87)
SKY = (0x34, 0x65, 0xA4)
ALUMINIUM = (0xD3, 0xD7, 0xCF)
ALUMINIUM_DARK = (0x88, 0x8A, 0x85)
BUTTER = (0xED, 0xD4, 0x00)
BUTTER_DARK = (0xC4, 0xA0, 0x00)
CHARCOAL = (0x2E, 0x34, 0x36)


def rounded_rect(x, y, left, top, right, bottom, radius):
    if not (left <= x <= right and top <= y <= bottom):
        return False
    cx = min(max(x, left + radius), right - radius)
    cy = min(max(y, top + radius), bottom - radius)
    return (x - cx) ** 2 + (y - cy) ** 2 <= radius ** 2


def shackle(x, y, width):
    """The padlock's bow: a half ring over two legs."""
    cx, cy, outer = 0.5, 0.40, 0.20
    inner = outer - width
    if y <= cy:
        d = math.hypot(x - cx, y - cy)
        return inner <= d <= outer
    return y <= 0.52 and (cx - outer <= x <= cx - inner or cx + inner <= x <= cx + outer)


def colour_at(x, y):
    """Colour and opacity of the picture at (x, y), both in 0..1."""
    if not rounded_rect(x, y, 0.02, 0.02, 0.98, 0.98, 0.18):
        return None
    colour = SKY if rounded_rect(x, y, 0.05, 0.05, 0.95, 0.95, 0.15) else SKY_DARK
    if shackle(x, y, 0.09):
        colour = ALUMINIUM if shackle(x, y, 0.065) and math.hypot(x - 0.5, y - 0.40) > 0.125 else ALUMINIUM_DARK
    if rounded_rect(x, y, 0.20, 0.46, 0.80, 0.88, 0.07):
        colour = BUTTER if rounded_rect(x, y, 0.235, 0.495, 0.765, 0.845, 0.045) else BUTTER_DARK
        keyhole = math.hypot(x - 0.5, y - 0.62) <= 0.065 or (
            0.60 <= y <= 0.78 and abs(x - 0.5) <= 0.025 + (y - 0.60) * 0.12)
        if keyhole:
            colour = CHARCOAL
    return colour


def render(size, draw=None):
    """The picture draw(x, y) -> colour or None (x, y in 0..1), size x size,
    as PNG filter-0 rows of RGBA, each pixel averaged over SAMPLES^2 points."""
    draw = draw or colour_at
    rows = []
    for py in range(size):
        row = bytearray([0])  # filter: none
        for px in range(size):
            r = g = b = a = 0
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    c = draw((px + (sx + 0.5) / SAMPLES) / size, (py + (sy + 0.5) / SAMPLES) / size)
                    if c is not None:
                        r += c[0]
                        g += c[1]
                        b += c[2]
                        a += 1
            if a:
                row += bytes((r // a, g // a, b // a, 255 * a // (SAMPLES * SAMPLES)))
            else:
                row += bytes(4)
        rows.append(bytes(row))
    return b"".join(rows)


def png(size, pixels):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)  # 8-bit RGBA
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(pixels, 9)) +
            chunk(b"IEND", b""))


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else "desktop/icons"
    os.makedirs(folder, exist_ok=True)
    for size in SIZES:
        with open(os.path.join(folder, "keyward-%d.png" % size), "wb") as f:
            f.write(png(size, render(size)))


if __name__ == "__main__":
    main()
