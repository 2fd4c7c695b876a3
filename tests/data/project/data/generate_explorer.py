#!/usr/bin/env python3
"""Writes the orbit and attitude files of the sample project's satellite from closed forms.

Orbit (explorer.oem): circular, radius 7000 km, inclination 30 deg, mean motion sqrt(mu / r^3)
with mu = 398600.4418 km^3/s^2, phase 0 at 2026-03-20T00:00:00 UTC, a line every two minutes
for two hours.
Attitude (explorer.aem): rotation about z at 0.1 deg/s, angle 0 at 2026-03-20T00:00:00 UTC, a
line every minute for ten minutes (quaternions scalar last).
"""
import math
from datetime import datetime, timedelta

MU = 398600.4418
R = 7000.0
INC = math.radians(30.0)
N = math.sqrt(MU / R ** 3)
EPOCH = datetime(2026, 3, 20)


def tag(t):
    return (EPOCH + timedelta(seconds=t)).strftime("%Y-%m-%dT%H:%M:%S.%f")[:-3]


def header(out, kind):
    out.write(f"CCSDS_{kind}_VERS = 1.0\nCOMMENT Closed-form sample data, see generate_explorer.py\n"
              "CREATION_DATE = 2026-03-19T00:00:00\nORIGINATOR = ORBISCAN TESTS\n\n")


with open("explorer.oem", "w") as out:
    header(out, "OEM")
    out.write("META_START\nOBJECT_NAME = EXPLORER\nOBJECT_ID = 2026-000A\nCENTER_NAME = EARTH\n"
              "REF_FRAME = EME2000\nTIME_SYSTEM = UTC\nSTART_TIME = 2026-03-20T00:00:00.000\n"
              "STOP_TIME = 2026-03-20T02:00:00.000\nINTERPOLATION = LAGRANGE\nINTERPOLATION_DEGREE = 7\n"
              "META_STOP\n\n")
    for k in range(61):
        t = 120.0 * k
        a = N * t
        x, y, z = R * math.cos(a), R * math.sin(a) * math.cos(INC), R * math.sin(a) * math.sin(INC)
        out.write(f"{tag(t)} {x:.6f} {y:.6f} {z:.6f}\n")

with open("explorer.aem", "w") as out:
    header(out, "AEM")
    out.write("META_START\nOBJECT_NAME = EXPLORER\nOBJECT_ID = 2026-000A\nCENTER_NAME = EARTH\n"
              "REF_FRAME_A = EME2000\nREF_FRAME_B = SC_BODY_1\nATTITUDE_DIR = A2B\nTIME_SYSTEM = UTC\n"
              "START_TIME = 2026-03-20T00:00:00.000\nSTOP_TIME = 2026-03-20T00:10:00.000\n"
              "ATTITUDE_TYPE = QUATERNION\nQUATERNION_TYPE = LAST\nMETA_STOP\n\nDATA_START\n")
    for k in range(11):
        t = 60.0 * k
        half = math.radians(0.1 * t) / 2.0
        out.write(f"{tag(t)} 0.0 0.0 {math.sin(half):.12f} {math.cos(half):.12f}\n")
    out.write("DATA_STOP\n")
