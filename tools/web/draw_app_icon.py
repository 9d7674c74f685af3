#!/usr/bin/env python3
"""Draws the web page's app icon (apps/web/icon-192.png, icon-512.png): a monitor with a steaming
cup on a rounded tile, the project's own picture. Run it again after changing the design."""
import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "pictures"))
from drawing import box, coverage, mix, write_png  # noqa: E402


def draw(size):
    px = 1.0 / size  # one pixel in the unit square
    layers = [
        (lambda x, y: box(x, y, 0.44, 0.42, 0.30, 0.21, 0.03), (40, 40, 48)),          # monitor
        (lambda x, y: box(x, y, 0.44, 0.42, 0.26, 0.17, 0.015), (90, 200, 255)),       # screen
        (lambda x, y: box(x, y, 0.44, 0.67, 0.05, 0.05), (40, 40, 48)),                # stand
        (lambda x, y: box(x, y, 0.44, 0.73, 0.16, 0.02, 0.01), (40, 40, 48)),          # foot
        (lambda x, y: box(x, y, 0.74, 0.70, 0.09, 0.10, 0.03), (255, 255, 255)),       # cup
        (lambda x, y: abs(math.hypot(x - 0.84, y - 0.69) - 0.045) - 0.014, (255, 255, 255)),
        (lambda x, y: box(x, y, 0.74, 0.63, 0.07, 0.012), (140, 80, 40)),              # coffee
    ]
    steam = [(0.70, 0.50), (0.77, 0.47)]
    for sx, sy in steam:
        layers.append((lambda x, y, sx=sx, sy=sy: abs(x - sx - 0.015 * math.sin((y - sy) * 40))
                       - 0.01 + max(0, abs(y - sy) - 0.05), (255, 255, 255)))
    pixels = []
    for j in range(size):
        row = []
        for i in range(size):
            x, y = (i + 0.5) / size, (j + 0.5) / size
            colour = mix((255, 180, 60), (240, 110, 40), y)
            for shape, ink in layers:
                colour = mix(colour, ink, coverage(shape(x, y), px))
            alpha = coverage(box(x, y, 0.5, 0.5, 0.5, 0.5, 0.18), px)
            row += [int(round(c)) for c in colour] + [int(round(alpha * 255))]
        pixels.append(row)
    return pixels


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..", "apps", "web")
    for size in (192, 512):
        write_png(os.path.join(folder, "icon-%d.png" % size), size, size, draw(size))


if __name__ == "__main__":
    main()
