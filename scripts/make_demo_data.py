#!/usr/bin/env python3
"""Writes the demo mission's data files into samples/demo/data: orbit (OEM) and attitude (AEM)
files from a two-body propagator (Keplerian elements, the Earth's and the Moon's gravitational
parameters, one line a minute over the project's day, CCSDS 502.0 and 504.0 layout with a full
header), a geographic track, track colours, events, points, regions, masks, and the star
catalogue (the first stars of the repository's catalogue, made by generate-star-catalog.py).

Run it again after changing the elements; the files it writes are committed so that the demo and
the tests run offline."""
import math
import os


ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "samples", "demo", "data")
DAY = "2026-06-21"
STEP = 60
LINES = 24 * 60 + 1
MU_EARTH = 398600.4418
MU_MOON = 4902.800066
CREATION = "2026-06-20T00:00:00"


def stamp(seconds):
    h, rest = divmod(int(seconds), 3600)
    m, s = divmod(rest, 60)
    if h == 24:
        return "2026-06-22T00:00:00.000"
    return f"{DAY}T{h:02d}:{m:02d}:{s:02d}.000"


def kepler(mu, a, e, i, raan, argp, m0, t):
    """Position and velocity (km, km/s) at t seconds after the epoch of the mean anomaly m0."""
    n = math.sqrt(mu / a ** 3)
    m = m0 + n * t
    big_e = m
    for _ in range(30):
        big_e -= (big_e - e * math.sin(big_e) - m) / (1 - e * math.cos(big_e))
    cos_e, sin_e = math.cos(big_e), math.sin(big_e)
    r = a * (1 - e * cos_e)
    x_p = a * (cos_e - e)
    y_p = a * math.sqrt(1 - e * e) * sin_e
    vx_p = -math.sqrt(mu * a) / r * sin_e
    vy_p = math.sqrt(mu * a) / r * math.sqrt(1 - e * e) * cos_e
    ci, si = math.cos(i), math.sin(i)
    co, so = math.cos(raan), math.sin(raan)
    cw, sw = math.cos(argp), math.sin(argp)
    rot = [
        [co * cw - so * sw * ci, -co * sw - so * cw * ci],
        [so * cw + co * sw * ci, -so * sw + co * cw * ci],
        [sw * si, cw * si],
    ]
    pos = [rot[k][0] * x_p + rot[k][1] * y_p for k in range(3)]
    vel = [rot[k][0] * vx_p + rot[k][1] * vy_p for k in range(3)]
    return pos, vel


def write_oem(name, object_name, center, mu, elements):
    a, e, i, raan, argp, m0 = elements
    path = os.path.join(OUT, name)
    with open(path, "w") as f:
        f.write("CCSDS_OEM_VERS = 2.0\n")
        f.write(f"CREATION_DATE = {CREATION}\nORIGINATOR = ORBISCAN DEMO\n\n")
        f.write("META_START\n")
        f.write(f"OBJECT_NAME = {object_name}\nOBJECT_ID = DEMO-{object_name.upper()}\n")
        f.write(f"CENTER_NAME = {center}\nREF_FRAME = EME2000\nTIME_SYSTEM = UTC\n")
        f.write(f"START_TIME = {stamp(0)}\nSTOP_TIME = {stamp((LINES - 1) * STEP)}\n")
        f.write("INTERPOLATION = HERMITE\nINTERPOLATION_DEGREE = 5\nMETA_STOP\n\n")
        f.write(f"COMMENT Two-body orbit: a = {a} km, e = {e}, i = {math.degrees(i):.2f} deg\n")
        for k in range(LINES):
            p, v = kepler(mu, a, e, i, raan, argp, m0, k * STEP)
            f.write(stamp(k * STEP) + " " + " ".join(f"{c:.6f}" for c in p) + " " +
                    " ".join(f"{c:.9f}" for c in v) + "\n")


def normalise(q):
    n = math.sqrt(sum(c * c for c in q))
    return [c / n for c in q]


def write_aem(name, object_name, elements):
    """Nadir-pointing attitude: body z to the Earth, x along the velocity."""
    a, e, i, raan, argp, m0 = elements
    path = os.path.join(OUT, name)
    with open(path, "w") as f:
        f.write("CCSDS_AEM_VERS = 1.0\n")
        f.write(f"CREATION_DATE = {CREATION}\nORIGINATOR = ORBISCAN DEMO\n\n")
        f.write("META_START\n")
        f.write(f"OBJECT_NAME = {object_name}\nOBJECT_ID = DEMO-{object_name.upper()}\n")
        f.write("CENTER_NAME = EARTH\nREF_FRAME_A = EME2000\nREF_FRAME_B = SC_BODY_1\n")
        f.write("ATTITUDE_DIR = A2B\nTIME_SYSTEM = UTC\n")
        f.write(f"START_TIME = {stamp(0)}\nSTOP_TIME = {stamp((LINES - 1) * STEP)}\n")
        f.write("ATTITUDE_TYPE = QUATERNION\nQUATERNION_TYPE = FIRST\nINTERPOLATION_METHOD = LINEAR\n")
        f.write("META_STOP\n\nDATA_START\n")
        for k in range(LINES):
            p, v = kepler(MU_EARTH, a, e, i, raan, argp, m0, k * STEP)
            z = normalise([-c for c in p])
            y = normalise([z[1] * v[2] - z[2] * v[1], z[2] * v[0] - z[0] * v[2], z[0] * v[1] - z[1] * v[0]])
            x = [y[1] * z[2] - y[2] * z[1], y[2] * z[0] - y[0] * z[2], y[0] * z[1] - y[1] * z[0]]
            # Rotation matrix with columns x, y, z (body axes in the parent frame) to a quaternion.
            m = [[x[0], y[0], z[0]], [x[1], y[1], z[1]], [x[2], y[2], z[2]]]
            tr = m[0][0] + m[1][1] + m[2][2]
            if tr > 0:
                s = math.sqrt(tr + 1.0) * 2
                q = [0.25 * s, (m[2][1] - m[1][2]) / s, (m[0][2] - m[2][0]) / s, (m[1][0] - m[0][1]) / s]
            elif m[0][0] > m[1][1] and m[0][0] > m[2][2]:
                s = math.sqrt(1.0 + m[0][0] - m[1][1] - m[2][2]) * 2
                q = [(m[2][1] - m[1][2]) / s, 0.25 * s, (m[0][1] + m[1][0]) / s, (m[0][2] + m[2][0]) / s]
            elif m[1][1] > m[2][2]:
                s = math.sqrt(1.0 + m[1][1] - m[0][0] - m[2][2]) * 2
                q = [(m[0][2] - m[2][0]) / s, (m[0][1] + m[1][0]) / s, 0.25 * s, (m[1][2] + m[2][1]) / s]
            else:
                s = math.sqrt(1.0 + m[2][2] - m[0][0] - m[1][1]) * 2
                q = [(m[1][0] - m[0][1]) / s, (m[0][2] + m[2][0]) / s, (m[1][2] + m[2][1]) / s, 0.25 * s]
            q = normalise(q)
            f.write(stamp(k * STEP) + " " + " ".join(f"{c:.9f}" for c in q) + "\n")
        f.write("DATA_STOP\n")


def write_geographic(name):
    """A high-altitude balloon drifting east along 40 degrees south: latitude, longitude, altitude (m)."""
    with open(os.path.join(OUT, name), "w") as f:
        f.write("CCSDS_OEM_VERS = 2.0\n")
        f.write(f"CREATION_DATE = {CREATION}\nORIGINATOR = ORBISCAN DEMO\n\n")
        f.write("META_START\nOBJECT_NAME = BALLOON\nOBJECT_ID = DEMO-BALLOON\nCENTER_NAME = EARTH\n")
        f.write("REF_FRAME = ITRF\nTIME_SYSTEM = UTC\n")
        f.write(f"START_TIME = {stamp(0)}\nSTOP_TIME = {stamp((LINES - 1) * STEP)}\n")
        f.write("INTERPOLATION = LINEAR\nMETA_STOP\n\n")
        f.write("COMMENT Columns: latitude (deg), longitude (deg), altitude (m)\n")
        for k in range(LINES):
            t = k * STEP / 86400.0
            lat = -40.0 + 3.0 * math.sin(2 * math.pi * 3 * t)
            lon = -60.0 + 50.0 * t
            f.write(f"{stamp(k * STEP)} {lat:.5f} {lon:.5f} {30000 + 2000 * math.sin(2 * math.pi * t):.1f}\n")


def write_colors(name):
    """LEO's track colours by time: none of them is the colour of another track of the project."""
    with open(os.path.join(OUT, name), "w") as f:
        f.write("WUX_COLOR_VERS = 1.0\n")
        for hour, rgb in [(0, "0 255 0"), (6, "0 255 255"), (12, "160 96 255"), (18, "255 200 120")]:
            f.write(f"{stamp(hour * 3600)} {rgb} 255\n")


def write_events(name, satellite):
    with open(os.path.join(OUT, name), "w") as f:
        f.write("WUX_EVENT_VERS = 1.0\n\nMETA_START\n")
        f.write(f"OBJECT_NAME = {satellite}\nTIME_SYSTEM = UTC\nMETA_STOP\n\n")
        for k in range(8):
            t = 1800 + k * 5400
            f.write(f'{stamp(t)} AOS "Pass {k + 1}" "Acquisition of signal at Kourou"\n')
            f.write(f'{stamp(t + 600)} LOS "Pass {k + 1}" "Loss of signal at Kourou"\n')
            f.write(f'{stamp(t + 2400)} "Eclipse entry" "" "Entering the Earth\'s shadow"\n')


def write_table(name, key, rows):
    with open(os.path.join(OUT, name), "w") as f:
        f.write(f"{key} = 1.0\n")
        for row in rows:
            f.write(" ".join(str(c) for c in row) + "\n")


def main():
    os.makedirs(OUT, exist_ok=True)
    rad = math.radians
    orbits = {
        "leo.oem": ("LEO", "EARTH", MU_EARTH, (6778.0, 0.0005, rad(51.6), rad(40.0), rad(0.0), rad(0.0))),
        "polar.oem": ("POLAR", "EARTH", MU_EARTH, (7078.0, 0.001, rad(98.2), rad(170.0), rad(90.0), rad(30.0))),
        "molniya.oem": ("MOLNIYA", "EARTH", MU_EARTH, (26600.0, 0.74, rad(63.4), rad(300.0), rad(270.0), rad(180.0))),
        "geo.oem": ("GEO", "EARTH", MU_EARTH, (42164.0, 0.0002, rad(0.05), rad(0.0), rad(0.0), rad(-30.0))),
        "lunar.oem": ("LUNAR", "MOON", MU_MOON, (1837.4, 0.01, rad(85.0), rad(20.0), rad(0.0), rad(0.0))),
        "debris-1.oem": ("DEBRIS-1", "EARTH", MU_EARTH, (7178.0, 0.01, rad(74.0), rad(200.0), rad(10.0), rad(0.0))),
        # The second piece trails the first by 40 degrees along nearly the same orbit, so that
        # the two are apart (with their labels) in every view.
        "debris-2.oem": ("DEBRIS-2", "EARTH", MU_EARTH, (7188.0, 0.012, rad(74.1), rad(200.5), rad(10.0), rad(-40.0))),
    }
    for name, (obj, centre, mu, el) in orbits.items():
        write_oem(name, obj, centre, mu, el)
    write_aem("leo.aem", "LEO", orbits["leo.oem"][3])
    write_geographic("balloon.oem")
    write_colors("leo-colors.txt")
    write_events("events.txt", "Earth|LEO")
    write_table("cities.txt", "WUX_POI_VERS", [
        (48.8566, 2.3522, '"Paris"'), (40.7128, -74.0060, '"New York"'), (35.6762, 139.6503, '"Tokyo"'),
        (-33.8688, 151.2093, '"Sydney"'), (-22.9068, -43.1729, '"Rio de Janeiro"'), (-1.2864, 36.8172, '"Nairobi"')])
    write_table("amazon.txt", "WUX_ROI_VERS", [(-2, -72), (2, -62), (-1, -52), (-8, -50), (-12, -60), (-8, -72)])
    write_table("route.txt", "WUX_ROI_VERS", [(51.5, -0.1), (48.9, 2.3), (45.5, 9.2), (41.9, 12.5)])
    write_table("zone.txt", "WUX_MASK_VERS", [(10, 10), (10, 30), (25, 30), (25, 10)])
    # The masks belong to Kourou's antenna: elevation and azimuth in degrees, as the zenith view
    # draws them. The limit is a skyline to the west, the zone a sector kept clear; azimuths
    # run from -180 to 180.
    write_table("limit.txt", "WUX_MASK_VERS", [(8, -160), (12, -130), (6, -100), (10, -70), (5, -40)])
    write_table("targets.txt", "WUX_MASK_VERS", [(30, 45, '"Target A"'), (20, 120, '"Target B"'), (60, -110, '"Target C"')])
    stars = os.path.join(ROOT, "tests", "data", "catalog", "Stars", "WUX_Hipparcos.txt")
    with open(stars) as src, open(os.path.join(OUT, "stars.txt"), "w") as dst:
        for k, line in enumerate(src):
            if k > 3000:
                break
            dst.write(line)


if __name__ == "__main__":
    main()
