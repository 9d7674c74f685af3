#!/usr/bin/env python3
"""Draws the sample feed's icon pictures (content/feed-sample/icons/*.png).

The pictures are the project's own: a rounded tile with a soft gradient and one simple figure,
drawn with anti-aliased edges. Run it again after changing a design; the PNGs are committed.
"""
import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "pictures"))
from drawing import box, circle, coverage, mix, write_png  # noqa: E402

SIZE = 128


def rounded_tile(x, y, radius=26):
    dx = max(abs(x - SIZE / 2) - (SIZE / 2 - radius - 2), 0)
    dy = max(abs(y - SIZE / 2) - (SIZE / 2 - radius - 2), 0)
    return math.hypot(dx, dy) - radius


def draw(top, bottom, layers):
    """layers: (signed-distance function, colour) drawn in order over the gradient tile."""
    pixels = []
    for y in range(SIZE):
        row = []
        for x in range(SIZE):
            px, py = x + 0.5, y + 0.5
            colour = mix(top, bottom, py / SIZE)
            for shape, ink in layers:
                colour = mix(colour, ink, coverage(shape(px, py)))
            alpha = coverage(rounded_tile(px, py))
            row += [int(round(c)) for c in colour] + [int(round(alpha * 255))]
        pixels.append(row)
    return pixels


def pizza():
    slices = []
    for i in range(6):
        a = i * math.pi / 3 + 0.4
        cx, cy = 64 + 22 * math.cos(a), 64 + 22 * math.sin(a)
        slices.append((lambda x, y, cx=cx, cy=cy: circle(x, y, cx, cy, 6), (200, 40, 40)))
    return draw((255, 170, 60), (230, 90, 30),
                [(lambda x, y: circle(x, y, 64, 64, 42), (250, 215, 120)),
                 (lambda x, y: abs(circle(x, y, 64, 64, 42)) - 3, (190, 110, 40))] + slices)


def tractor():
    return draw((120, 210, 120), (40, 140, 70),
                [(lambda x, y: box(x, y, 58, 62, 26, 14), (230, 70, 50)),
                 (lambda x, y: box(x, y, 46, 42, 12, 12), (230, 70, 50)),
                 (lambda x, y: box(x, y, 46, 42, 7, 7), (180, 230, 250)),
                 (lambda x, y: circle(x, y, 44, 84, 16), (50, 50, 55)),
                 (lambda x, y: circle(x, y, 44, 84, 6), (200, 200, 200)),
                 (lambda x, y: circle(x, y, 84, 88, 11), (50, 50, 55)),
                 (lambda x, y: circle(x, y, 84, 88, 4), (200, 200, 200))])


def moon():
    stars = [(30, 34, 3), (96, 28, 2.5), (100, 92, 3), (40, 98, 2)]
    layers = [(lambda x, y, s=s: circle(x, y, s[0], s[1], s[2]), (255, 250, 200)) for s in stars]
    return draw((40, 50, 120), (90, 60, 160),
                layers + [(lambda x, y: max(circle(x, y, 62, 62, 32), -circle(x, y, 76, 54, 28)),
                           (255, 235, 140)),
                          (lambda x, y: box(x, y, 64, 104, 30, 4), (90, 200, 120))])


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(__file__), "..", "..", "content", "feed-sample", "icons")
    os.makedirs(folder, exist_ok=True)
    for name, picture in (("pixel-pizza", pizza), ("tiny-tractor", tractor), ("moon-garden", moon)):
        write_png(os.path.join(folder, name + ".png"), SIZE, SIZE, picture())


if __name__ == "__main__":
    main()
