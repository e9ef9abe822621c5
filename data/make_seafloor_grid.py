#!/usr/bin/env python3
"""Writes the demo seafloor as an ESRI ASCII grid of depths in metres, for
trying the viewer's GDAL route (a GeoTIFF, NetCDF or BAG made from it with
gdal_translate opens as terrain):

    python3 data/make_seafloor_grid.py [output directory]

Writes seafloor.asc into the directory (default: this script's directory):
the same formula and nodes as seafloor.gutm, but world depths (negative) in
UTM metres with the node at the centre of each cell, north row first, as
ESRI ASCII grids are.  Standard library only.
"""
import os
import sys

import make_seafloor as sea


def write_asc(path):
    x0, y0, _ = sea.ORIGIN
    with open(path, "w", newline="\n") as out:
        out.write("ncols %d\nnrows %d\n" % (sea.COLS, sea.ROWS))
        out.write("xllcorner %.1f\nyllcorner %.1f\n" % (x0 - sea.CELL / 2, y0 - sea.CELL / 2))
        out.write("cellsize %g\nNODATA_value -99999\n" % sea.CELL)
        for r in reversed(range(sea.ROWS)):
            out.write(" ".join("%.1f" % sea.depth(c * sea.CELL, r * sea.CELL) for c in range(sea.COLS)) + "\n")


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    target = sys.argv[1] if len(sys.argv) > 1 else here
    os.makedirs(target, exist_ok=True)
    write_asc(os.path.join(target, "seafloor.asc"))


if __name__ == "__main__":
    main()
