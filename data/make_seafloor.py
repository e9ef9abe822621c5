#!/usr/bin/env python3
"""Writes the demo seafloor: a GUTM terrain grid made from a formula (a
spreading ridge with a rift valley, seamounts, a canyon cut into the shelf and
a few long swells), and a colour table for its depths.

    python3 data/make_seafloor.py [output directory]

Writes seafloor.gutm and seafloor.clut into the directory (default: the
directory of this script).  Standard library only; the output is the same on
every run.
"""
import math
import os
import sys

COLS, ROWS = 720, 600          # 432,000 nodes
CELL = 50.0                    # metres
ORIGIN = (500000.0, 7000000.0, -4500.0)  # heights are above this z


def depth(x, y):
    """Seafloor depth in metres (negative) at grid position x, y in metres."""
    w, h = COLS * CELL, ROWS * CELL
    u, v = x / w, y / h
    # Abyssal plain deepening to the east, shelf rising in the west.
    z = -3900.0 + 500.0 * u
    shelf = 1.0 / (1.0 + math.exp((u - 0.12) * 40.0))
    z += shelf * 3300.0
    # A ridge running roughly north-south with a rift valley on its crest.
    ridge_x = 0.62 + 0.05 * math.sin(v * 5.0)
    d = (u - ridge_x) / 0.07
    z += 1600.0 * math.exp(-d * d)
    z -= 450.0 * math.exp(-(d / 0.18) ** 2)
    # Transform faults offsetting the ridge.
    z += 120.0 * math.sin(v * 40.0) * math.exp(-d * d)
    # Seamounts.
    for cx, cy, r, hgt in ((0.30, 0.70, 0.05, 2300.0), (0.40, 0.25, 0.035, 1500.0),
                           (0.82, 0.60, 0.04, 1800.0), (0.22, 0.35, 0.025, 900.0)):
        q = ((u - cx) ** 2 + ((v - cy) * h / w) ** 2) / (r * r)
        z += hgt * math.exp(-q)
    # A canyon cutting the shelf edge.
    cy = 0.55 + 0.08 * math.sin(u * 12.0)
    c = (v - cy) / 0.015
    z -= 500.0 * math.exp(-c * c) * shelf ** 0.5
    # Long swells and fine texture.
    z += 40.0 * math.sin(x / 900.0 + y / 1700.0) + 25.0 * math.sin(x / 310.0) * math.cos(y / 470.0)
    return z


def write_gutm(path):
    lines = [
        "BEGIN GUTM 1.1",
        "% Synthetic seafloor from data/make_seafloor.py: no measured data.",
        "COLS_ROWS %d %d" % (COLS, ROWS),
        "CELLSIZE %g" % CELL,
        "SHAPE FULLGRID",
        "LOCAL_ORIGIN %.1f %.1f %.1f" % ORIGIN,
    ]
    with open(path, "w", newline="\n") as out:
        out.write("\n".join(lines) + "\n")
        for r in range(ROWS):
            y = r * CELL
            row = []
            for c in range(COLS):
                h = depth(c * CELL, y) - ORIGIN[2]
                row.append("%.1f" % max(h, 1.0))
            out.write(" ".join(row) + "\n")


def write_clut(path):
    # World heights from the deep plain to the shelf: dark blue to pale green.
    stops = [(-4400, (20, 20, 90)), (-3800, (30, 60, 160)), (-3200, (40, 110, 200)),
             (-2600, (50, 160, 210)), (-2000, (70, 200, 200)), (-1400, (120, 220, 170)),
             (-900, (190, 230, 140)), (-500, (235, 220, 120)), (-100, (250, 250, 210))]
    with open(path, "w", newline="\n") as out:
        out.write("clut1.0\n")
        for value, (r, g, b) in stops:
            out.write("%f %i %i %i %i\n" % (value, r, g, b, 255))
        out.write("done\n")


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    target = sys.argv[1] if len(sys.argv) > 1 else here
    os.makedirs(target, exist_ok=True)
    write_gutm(os.path.join(target, "seafloor.gutm"))
    write_clut(os.path.join(target, "seafloor.clut"))


if __name__ == "__main__":
    main()
