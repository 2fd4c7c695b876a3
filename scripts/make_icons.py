#!/usr/bin/env python3
"""Draws the program's icons (our own pictures): a globe with a graticule (the program) and a flat
map with a graticule (the main window), as 64 x 64 PNG files in resources/, and the pictures of
the main window's actions, as 32 x 32 PNG files in resources/icons/."""
import math
import os
import struct
import zlib

SIZE = 64


def png(path, pixels):
    size = len(pixels)
    raw = b"".join(b"\x00" + bytes(v for px in row for v in px) for row in pixels)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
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


# The action icons: 32 x 32 pictures drawn from a few shapes, each pixel the average of 4 x 4
# samples, the later shape of a list painted over the earlier ones.
ACTION_SIZE = 32
SAMPLES = 4

INK = (40, 40, 40, 255)
WHITE = (255, 255, 255, 255)
RED = (210, 30, 30, 255)
BLUE = (40, 100, 200, 255)
GREEN = (50, 150, 60, 255)
GLASS = (190, 220, 255, 255)
GREY = (150, 150, 150, 255)
GOLD = (230, 170, 40, 255)


def seg_dist(px, py, ax, ay, bx, by):
    vx, vy = bx - ax, by - ay
    wx, wy = px - ax, py - ay
    n = vx * vx + vy * vy
    t = 0.0 if n == 0 else max(0.0, min(1.0, (wx * vx + wy * vy) / n))
    dx, dy = px - (ax + t * vx), py - (ay + t * vy)
    return math.hypot(dx, dy)


def line(points, width, color):
    half = width / 2.0
    pairs = list(zip(points, points[1:]))
    return (lambda x, y: any(seg_dist(x, y, a[0], a[1], b[0], b[1]) <= half for a, b in pairs), color)


def disc(cx, cy, r, color):
    return (lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r, color)


def ring(cx, cy, r, width, color):
    return (lambda x, y: abs(math.hypot(x - cx, y - cy) - r) <= width / 2.0, color)


def rect(x0, y0, x1, y1, color):
    return (lambda x, y: x0 <= x <= x1 and y0 <= y <= y1, color)


def polygon(points, color):
    def inside(x, y):
        c = False
        j = len(points) - 1
        for i in range(len(points)):
            xi, yi = points[i]
            xj, yj = points[j]
            if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
                c = not c
            j = i
        return c

    return (inside, color)


def render(shapes):
    rows = []
    for py in range(ACTION_SIZE):
        row = []
        for px in range(ACTION_SIZE):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    x = px + (sx + 0.5) / SAMPLES
                    y = py + (sy + 0.5) / SAMPLES
                    color = None
                    for test, c in shapes:
                        if test(x, y):
                            color = c
                    if color:
                        a = color[3] / 255.0
                        acc[0] += color[0] * a
                        acc[1] += color[1] * a
                        acc[2] += color[2] * a
                        acc[3] += a
            n = SAMPLES * SAMPLES
            alpha = acc[3] / n
            if alpha == 0:
                row.append((0, 0, 0, 0))
            else:
                row.append(tuple(int(round(acc[i] / acc[3])) for i in range(3)) + (int(round(alpha * 255)),))
        rows.append(row)
    return rows


def outlined(points, width, color):
    # A dark edge under a coloured line, so that it reads on light and dark tool bars.
    return [line(points, width + 2, INK), line(points, width, color)]


def dots(points, color):
    shapes = []
    for x, y in points:
        shapes += [disc(x, y, 3.2, INK), disc(x, y, 2.2, color)]
    return shapes


def magnifier(extra):
    return [line([(19, 19), (28, 28)], 5, INK), disc(13, 13, 10, INK), disc(13, 13, 8, GLASS)] + extra


def cursor():
    arrow = [(8, 3), (8, 25), (13, 20), (17, 29), (21, 27), (17, 19), (24, 19)]
    return [line(arrow + [arrow[0]], 2.5, INK), polygon(arrow, WHITE)]


def map_editing():
    cross = line([(6, 16), (26, 16)], 3, RED), line([(16, 6), (16, 26)], 3, RED)
    return [rect(3, 3, 29, 29, INK), rect(5, 5, 27, 27, (200, 230, 200, 255))] + list(cross)


def single_measure():
    return outlined([(5, 25), (27, 7)], 2.5, BLUE) + dots([(5, 25), (27, 7)], RED)


def multi_measures():
    points = [(4, 24), (12, 8), (21, 22), (28, 6)]
    return outlined(points, 2.5, BLUE) + dots(points, RED)


def central_measure():
    shapes = []
    ends = [(5, 6), (27, 8), (6, 27), (26, 26)]
    for end in ends:
        shapes += outlined([(16, 16), end], 2.5, BLUE)
    return shapes + dots(ends, RED) + [disc(16, 16, 4.5, INK), disc(16, 16, 3.5, GOLD)]


def remove_measures():
    return single_measure() + [line([(15, 15), (29, 29)], 4, RED), line([(29, 15), (15, 29)], 4, RED)]


def zoom_fit():
    frame = [(8, 8), (18, 8), (18, 18), (8, 18), (8, 8)]
    return magnifier([line(frame, 2, INK)])


def zoom_in():
    return magnifier([line([(8, 13), (18, 13)], 3, INK), line([(13, 8), (13, 18)], 3, INK)])


def zoom_out():
    return magnifier([line([(8, 13), (18, 13)], 3, INK)])


def satellite():
    return [
        line([(4, 28), (28, 4)], 1.5, INK),
        rect(2, 2, 12, 12, INK), rect(3, 3, 11, 11, BLUE),
        rect(20, 20, 30, 30, INK), rect(21, 21, 29, 29, BLUE),
        polygon([(16, 9), (23, 16), (16, 23), (9, 16)], INK),
        polygon([(16, 11), (21, 16), (16, 21), (11, 16)], GOLD),
    ]


def ground_station():
    dish = [(x / 2.0, 15 - (x / 2.0 - 16) ** 2 / 16.0) for x in range(12, 53)]
    return [
        line([(16, 16), (9, 29)], 2.5, INK), line([(16, 16), (23, 29)], 2.5, INK),
        line([(5, 29), (27, 29)], 2.5, INK),
        line(dish, 3, GREY), line([(16, 15), (16, 6)], 1.5, INK), disc(16, 5, 2.2, RED),
    ]


def tool_bar():
    return [
        rect(2, 4, 30, 28, INK), rect(3, 5, 29, 27, WHITE), rect(3, 5, 29, 12, (210, 210, 210, 255)),
        rect(5, 7, 9, 10, BLUE), rect(11, 7, 15, 10, GREEN), rect(17, 7, 21, 10, RED),
    ]


def close_window():
    return [disc(16, 16, 14, INK), disc(16, 16, 12.5, RED),
            line([(10, 10), (22, 22)], 3.5, WHITE), line([(22, 10), (10, 22)], 3.5, WHITE)]


# Alias in the resources (":/resources/<alias>") -> picture.
ACTION_ICONS = {
    "cursor": cursor,
    "mapEditing": map_editing,
    "singleMeasure": single_measure,
    "multiMeasures": multi_measures,
    "centralMeasure": central_measure,
    "removeMeasures": remove_measures,
    "zoomFit": zoom_fit,
    "zoomIn": zoom_in,
    "zoomOut": zoom_out,
    "defaultSatellite": satellite,
    "groundStation": ground_station,
    "toolBar": tool_bar,
    "close": close_window,
}


if __name__ == "__main__":
    out = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "resources")
    os.makedirs(out, exist_ok=True)
    png(os.path.join(out, "kartovian.png"), globe())
    png(os.path.join(out, "2dWin.png"), flatmap())
    icons = os.path.join(out, "icons")
    os.makedirs(icons, exist_ok=True)
    for name, draw in ACTION_ICONS.items():
        png(os.path.join(icons, name + ".png"), render(draw()))
