#!/usr/bin/env python3
"""Draws the program's two icons (our own pictures): a globe with a graticule (the program) and
a flat map with a graticule (the main window), as 64 x 64 PNG files in resources/."""
import math
import os
import struct
import zlib

SIZE = 64


def png(path, pixels):
    raw = b"".join(b"\x00" + bytes(v for px in row for v in px) for row in pixels)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def globe():
    rows = []
    r = SIZE / 2 - 2
    for y in range(SIZE):
        row = []
        for x in range(SIZE):
            dx, dy = (x + 0.5 - SIZE / 2) / r, (y + 0.5 - SIZE / 2) / r
            d = dx * dx + dy * dy
            if d > 1:
                row.append((0, 0, 0, 0))
                continue
            z = math.sqrt(1 - d)
            lat = math.degrees(math.asin(-dy))
            lon = math.degrees(math.atan2(dx, z))
            line = min(abs(lat) % 30, 30 - abs(lat) % 30) < 1.6 or min(abs(lon) % 30, 30 - abs(lon) % 30) < 1.6 / max(z, 0.2)
            shade = 0.55 + 0.45 * z
            if line or d > 0.9:
                row.append((230, 240, 255, 255))
            else:
                row.append((int(30 * shade), int(90 * shade), int(200 * shade), 255))
        rows.append(row)
    return rows


def flatmap():
    rows = []
    for y in range(SIZE):
        row = []
        for x in range(SIZE):
            if y < 12 or y >= 52 or x < 2 or x >= 62:
                row.append((0, 0, 0, 0))
                continue
            edge = y in (12, 51) or x in (2, 61)
            grid = (x - 2) % 10 == 0 or (y - 12) % 10 == 0
            if edge:
                row.append((40, 40, 40, 255))
            elif grid:
                row.append((230, 240, 255, 255))
            else:
                land = math.sin(x / 7.0) + math.cos(y / 5.0) > 0.9
                row.append((70, 150, 70, 255) if land else (40, 100, 200, 255))
        rows.append(row)
    return rows


if __name__ == "__main__":
    out = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "resources")
    os.makedirs(out, exist_ok=True)
    png(os.path.join(out, "kartovian.png"), globe())
    png(os.path.join(out, "2dWin.png"), flatmap())
