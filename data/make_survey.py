#!/usr/bin/env python3
"""Writes the demo survey objects over the demo seafloor: a coordinate grid
(survey.cga) that frames the seafloor with kilometre ticks and labels along
its sides, a second one (depths.cga) that ticks and labels the frame's
vertical edge with heights above the sea surface ("0 km" at the surface,
"-4 km" near the floor), and a water-column curtain (track.ctn) hanging from
the sea surface under a ship track along the north of the seafloor down to
the floor, with a scattering layer and the bottom echo: from the south it is
the scene's back wall and hides none of the seafloor.

    python3 data/make_survey.py [output directory]

Both share the seafloor's origin, so they sit on it in the scene.  Standard
library only; the output is the same on every run.
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_seafloor import CELL, COLS, ORIGIN, ROWS, depth  # noqa: E402

WIDTH, HEIGHT = COLS * CELL, ROWS * CELL
SURFACE = -ORIGIN[2]            # local height of the sea surface
Z_STEP = 25.0                   # metres between samples
TRACK = ((2000.0, 27500.0), (34000.0, 27000.0))
COLUMNS = 640                   # two panels


def write_grid(path):
    lines = [
        "BEGIN COORD 1.0",
        "% Measuring frame round the demo seafloor, from data/make_survey.py.",
        "DIMENSIONS XYZ %g %g %g" % (WIDTH, HEIGHT, SURFACE),
        "REFERENCE LOCAL",
        "LINECOLOR 0.9 0.9 0.6",
        "LOCAL_ORIGIN %.1f %.1f %.1f" % ORIGIN,
        "LINES X MIN_MAX MIN_MAX",
        "LINES Y MIN_MAX MIN_MAX",
        "LINES Z MIN_MAX MIN_MAX",
        "TICKS_LABELS X MIN MIN 400 SPACING_EVEN 5000",
        "TICKS_LABELS Y MIN MIN 400 SPACING_EVEN 5000",
        "GRID XY MAX SPACING_EVEN 5000",
    ]
    with open(path, "w", newline="\n") as out:
        out.write("\n".join(lines) + "\n")


def write_depths(path):
    # The same box, labelled in the scene's own heights (GLOBAL): the
    # frame's local z runs from the floor of the box, its heights from the
    # sea surface, so the labels read as a user reads depths.
    lines = [
        "BEGIN COORD 1.0",
        "% Heights along the measuring frame's vertical edge, from data/make_survey.py.",
        "DIMENSIONS XYZ %g %g %g" % (WIDTH, HEIGHT, SURFACE),
        "REFERENCE GLOBAL",
        "LINECOLOR 0.9 0.9 0.6",
        "LOCAL_ORIGIN %.1f %.1f %.1f" % ORIGIN,
        "TICKS_LABELS Z MIN MIN 400 SPACING_EVEN 1000",
    ]
    with open(path, "w", newline="\n") as out:
        out.write("\n".join(lines) + "\n")


def sample_colour(d, bottom):
    """RGB of a sample d metres below the surface over a bottom that deep."""
    if d >= bottom - Z_STEP:
        return (230, 60, 40)                        # the bottom echo
    layer = math.exp(-((d - 450.0) / 90.0) ** 2)  # deep scattering layer
    speckle = 0.5 + 0.5 * math.sin(d * 0.37 + bottom * 0.011)
    g = int(40 + 170 * layer * (0.6 + 0.4 * speckle))
    b = int(110 + 60 * (1.0 - d / SURFACE))
    return (int(20 + 120 * layer), g, b)


def write_curtain(path):
    (x0, y0), (x1, y1) = TRACK
    lines = [
        "BEGIN CURTAIN 1.0",
        "% Water column under a ship track, from data/make_survey.py: no measured data.",
        "RGB",
        "NCOLS %d" % COLUMNS,
        "Z_STEP %g" % Z_STEP,
        "LOCAL_ORIGIN %.1f %.1f %.1f" % ORIGIN,
    ]
    for k in range(COLUMNS):
        f = k / (COLUMNS - 1)
        x = x0 + (x1 - x0) * f
        y = y0 + (y1 - y0) * f + 800.0 * math.sin(f * 9.0)
        bottom = -depth(x, y)
        n = max(1, int(bottom / Z_STEP))
        data = "".join("%02X%02X%02X" % sample_colour(s * Z_STEP, bottom) for s in range(n))
        lines.append("%.1f %.1f %.1f %d %s" % (x, y, SURFACE, n, data))
    with open(path, "w", newline="\n") as out:
        out.write("\n".join(lines) + "\n")


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    target = sys.argv[1] if len(sys.argv) > 1 else here
    os.makedirs(target, exist_ok=True)
    write_grid(os.path.join(target, "survey.cga"))
    write_depths(os.path.join(target, "depths.cga"))
    write_curtain(os.path.join(target, "track.ctn"))


if __name__ == "__main__":
    main()
