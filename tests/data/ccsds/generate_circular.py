#!/usr/bin/env python3
"""Writes the circular-orbit OEM and the spinning AEM test files from their closed forms.

Orbit: radius 7000 km, inclination 30 deg, mean motion sqrt(mu / r^3) with
mu = 398600.4418 km^3/s^2, phase 0 at 2024-01-01T00:00:00 UTC.
Attitude: rotation about z at 0.1 deg/s, angle 0 at 2024-01-01T00:00:00 UTC.
"""
import math
from datetime import datetime, timedelta

MU = 398600.4418
R = 7000.0
INC = math.radians(30.0)
N = math.sqrt(MU / R ** 3)
EPOCH = datetime(2024, 1, 1)


def pv(t):
    a = N * t
    c, s = math.cos(a), math.sin(a)
    return (R * c, R * s * math.cos(INC), R * s * math.sin(INC),
            -R * N * s, R * N * c * math.cos(INC), R * N * c * math.sin(INC))


def tag(t, offset=0.0):
    return (EPOCH + timedelta(seconds=t + offset)).strftime("%Y-%m-%dT%H:%M:%S.%f")[:-3]


def header(out, kind):
    out.write(f"CCSDS_{kind}_VERS = 1.0\nCOMMENT Closed-form test data, see generate_circular.py\n"
              "CREATION_DATE = 2024-01-01T00:00:00\nORIGINATOR = ORBISCAN TESTS\n\n")


with open("circular_lagrange.oem", "w") as out:
    header(out, "OEM")
    out.write("META_START\nOBJECT_NAME = CIRCULAR\nOBJECT_ID = 2024-000A\nCENTER_NAME = EARTH\n"
              "REF_FRAME = EME2000\nTIME_SYSTEM = UTC\nSTART_TIME = 2024-01-01T00:00:00.000\n"
              "STOP_TIME = 2024-01-01T02:00:00.000\nINTERPOLATION = LAGRANGE\nINTERPOLATION_DEGREE = 7\n"
              "META_STOP\n\nCOMMENT Positions only, one minute apart\n")
    for k in range(121):
        t = 60.0 * k
        x, y, z = pv(t)[:3]
        out.write(f"{tag(t)} {x:.6f} {y:.6f} {z:.6f}\n")

# Two segments with velocities: the first in UTC, the second in TAI (37 s ahead in 2024).
with open("two_segments_hermite.oem", "w") as out:
    header(out, "OEM")
    for seg, (first, last, system, offset) in enumerate([(0, 12, "UTC", 0.0), (12, 24, "TAI", 37.0)]):
        out.write("META_START\nOBJECT_NAME = CIRCULAR\nOBJECT_ID = 2024-000A\nCENTER_NAME = EARTH\n"
                  f"REF_FRAME = EME2000\nTIME_SYSTEM = {system}\n"
                  f"START_TIME = {tag(300.0 * first, offset)}\nSTOP_TIME = {tag(300.0 * last, offset)}\n"
                  "INTERPOLATION = HERMITE\nINTERPOLATION_DEGREE = 5\nMETA_STOP\n")
        for k in range(first, last + 1):
            t = 300.0 * k
            out.write(tag(t, offset) + " " + " ".join(f"{v:.9f}" for v in pv(t)) + "\n")
        if seg == 0:
            out.write("COVARIANCE_START\nEPOCH = 2024-01-01T00:00:00.000\nCOV_REF_FRAME = EME2000\n"
                      "1.0e-3\n1.0e-6 1.0e-3\nCOVARIANCE_STOP\n")
        out.write("\n")

with open("spin_z.aem", "w") as out:
    header(out, "AEM")
    out.write("META_START\nOBJECT_NAME = CIRCULAR\nOBJECT_ID = 2024-000A\nCENTER_NAME = EARTH\n"
              "REF_FRAME_A = EME2000\nREF_FRAME_B = SC_BODY_1\nATTITUDE_DIR = A2B\nTIME_SYSTEM = UTC\n"
              "START_TIME = 2024-01-01T00:00:00.000\nSTOP_TIME = 2024-01-01T00:10:00.000\n"
              "ATTITUDE_TYPE = QUATERNION\nQUATERNION_TYPE = LAST\nMETA_STOP\n\nDATA_START\n")
    for k in range(11):
        t = 60.0 * k
        half = math.radians(0.1 * t) / 2.0
        out.write(f"{tag(t)} 0.0 0.0 {math.sin(half):.12f} {math.cos(half):.12f}\n")
    out.write("DATA_STOP\n")
