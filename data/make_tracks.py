#!/usr/bin/env python3
"""Writes the demo survey over the demo seafloor: a vehicle track that
crosses the ridge 150 m above the floor (track.gdl, one polyline drawn as a
yellow line) and a few sites on the floor (sites.gdp, glyphs
coloured by letter, with labels and drop lines).

    python3 data/make_tracks.py [output directory]

The heights come from the seafloor's own formula (make_seafloor.py), so the
data sit on the terrain.  Standard library only; the output is the same on
every run.
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_seafloor  # noqa: E402

ORIGIN = make_seafloor.ORIGIN
ABOVE = 150.0  # metres above the floor

SITES = [  # x, y (metres in the grid), colour letter, glyph word, name
    (10800.0, 21000.0, "R", "CON", "Seamount_North"),
    (14400.0, 7500.0, "G", "SPH", "Seamount_South"),
    (22300.0, 15000.0, "Y", "CUB", "Rift_Axis"),
    (29500.0, 18000.0, "M", "DIA", "Ridge_East"),
    (4300.0, 12000.0, "C", "CYL", "Shelf_Edge"),
]


def floor(x, y):
    """World height of the seafloor relative to the scene origin."""
    return make_seafloor.depth(x, y) - ORIGIN[2]


def track_points():
    """A gently curving survey line from the shelf to the far plain."""
    points = []
    for k in range(121):
        s = k / 120.0
        x = 3000.0 + s * 30000.0
        y = 15000.0 + 6000.0 * math.sin(s * math.pi * 1.5)
        points.append((x, y, floor(x, y) + ABOVE))
    return points


def write_track(path):
    points = track_points()
    with open(path, "w", newline="\n") as out:
        out.write("BEGIN DATA_LINES 1.0\n")
        out.write("% The demo survey line, 150 m above the seafloor.\n")
        out.write("N_RECORDS 1\nXYZ\nCOLOR CONSTANT CODE Y\nSIZE CONSTANT 3\nLINE ON\n")
        out.write("TUBE OFF\n")
        out.write("LOCAL_ORIGIN %.1f %.1f %.1f\n" % ORIGIN)
        out.write("NEW %d\n" % len(points))
        for x, y, z in points:
            out.write("%.1f %.1f %.1f\n" % (x, y, z))


def write_sites(path):
    with open(path, "w", newline="\n") as out:
        out.write("BEGIN DATA_POINTS 1.0\n")
        out.write("% Sites on the demo seafloor: x y z colour glyph name.\n")
        out.write("N_RECORDS %d\nN_COLUMNS 6\nXYZ\nCOLOR CODE 4\nGLYPH COLUMN 5\n" % len(SITES))
        out.write("SIZE COLUMNS K 300\nTEXT COLUMN 6\nDROP_LINE OFF\n")
        out.write("LOCAL_ORIGIN %.1f %.1f %.1f\n" % ORIGIN)
        for x, y, letter, glyph, name in SITES:
            out.write("%.1f %.1f %.1f %s %s %s\n" % (x, y, floor(x, y) + 300.0, letter, glyph, name))


def main():
    target = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    os.makedirs(target, exist_ok=True)
    write_track(os.path.join(target, "track.gdl"))
    write_sites(os.path.join(target, "sites.gdp"))


if __name__ == "__main__":
    main()
