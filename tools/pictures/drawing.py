"""Small drawing helpers for the pictures the project draws itself (the sample feed's icons, the
web page's app icon): shapes as signed distances, anti-aliased, written as RGBA PNG files."""
import math
import struct
import zlib


def write_png(path, width, height, pixels):
    """pixels: rows of [r, g, b, a, r, g, b, a, ...] values 0..255."""
    rows = b"".join(b"\x00" + bytes(row) for row in pixels)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    data += chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(data)


def coverage(distance, pixel=1.0):
    """A signed distance (negative inside), in units of `pixel`, as anti-aliased coverage 0..1."""
    return max(0.0, min(1.0, 0.5 - distance / pixel))


def mix(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(3))


def circle(x, y, cx, cy, r):
    return math.hypot(x - cx, y - cy) - r


def box(x, y, cx, cy, hw, hh, r=0.0):
    """A box of half-size hw x hh centred at cx, cy with corners rounded by r."""
    dx, dy = abs(x - cx) - hw + r, abs(y - cy) - hh + r
    return math.hypot(max(dx, 0), max(dy, 0)) + min(max(dx, dy), 0) - r
