#!/usr/bin/env python3
"""Writes the demo chart: a nautical-chart-like picture of the demo seafloor
(depth tints, depth contours every 250 m with heavier ones every 1000 m, a
5 km grid in magenta and a frame), as an uncompressed RGB TIFF with its world file, so
the demo drapes it over the terrain where its world coordinates say.

    python3 data/make_chart.py [output directory]

Writes chart.tif and chart.tfw into the directory (default: the directory of
this script).  Standard library only; the depths come from the same formula
as data/make_seafloor.py, so the chart fits the terrain it lies on.
"""
import os
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_seafloor as seafloor  # noqa: E402

PIXEL = seafloor.CELL                       # metres a pixel
WIDTH = seafloor.COLS                       # pixels
HEIGHT = seafloor.ROWS
WEST = seafloor.ORIGIN[0]
NORTH = seafloor.ORIGIN[1] + HEIGHT * PIXEL

# Depth tints, shallow to deep, as charts colour them: pale to deeper blue.
TINTS = [(-1000, (236, 244, 250)), (-2000, (206, 228, 244)), (-3000, (172, 208, 236)),
         (-3600, (140, 186, 226)), (-99999, (112, 164, 214))]
CONTOUR = (40, 80, 150)
MAJOR = (10, 30, 90)
GRID = (200, 30, 140)
FRAME = (20, 20, 20)


def tint(d):
    """The tint of depth d (metres, negative)."""
    for limit, colour in TINTS:
        if d >= limit:
            return colour
    return TINTS[-1][1]


def depths():
    """Rows of depths, top (north) row first, one per pixel centre."""
    rows = []
    for j in range(HEIGHT):
        y = (HEIGHT - j - 0.5) * PIXEL
        rows.append([seafloor.depth((i + 0.5) * PIXEL, y) for i in range(WIDTH)])
    return rows


def picture(rows):
    """The RGB bytes of the chart, top row first."""
    out = bytearray(WIDTH * HEIGHT * 3)
    grid_step = int(5000 / PIXEL)
    for j in range(HEIGHT):
        row = rows[j]
        below = rows[j + 1] if j + 1 < HEIGHT else row
        for i in range(WIDTH):
            d = row[i]
            band = int(d // 250)
            right = row[i + 1] if i + 1 < WIDTH else d
            colour = tint(d)
            if int(right // 250) != band or int(below[i] // 250) != band:
                deeper = min(d, right, below[i])
                colour = MAJOR if int(deeper // 1000) != int(max(d, right, below[i]) // 1000) else CONTOUR
            if i % grid_step < 2 or (HEIGHT - 1 - j) % grid_step < 2:
                colour = GRID
            if i < 3 or j < 3 or i >= WIDTH - 3 or j >= HEIGHT - 3:
                colour = FRAME
            k = (j * WIDTH + i) * 3
            out[k:k + 3] = bytes(colour)
    return bytes(out)


def write_tiff(path, pixels):
    """A little-endian baseline RGB TIFF of one uncompressed strip."""
    entries = 12
    ifd_offset = 8
    extra = ifd_offset + 2 + entries * 12 + 4       # after the directory
    bits_offset = extra                             # 3 shorts
    xres_offset = bits_offset + 6                   # 2 longs
    yres_offset = xres_offset + 8
    data_offset = yres_offset + 8
    tags = [
        (256, 4, 1, WIDTH), (257, 4, 1, HEIGHT), (258, 3, 3, bits_offset), (259, 3, 1, 1),
        (262, 3, 1, 2), (273, 4, 1, data_offset), (277, 3, 1, 3), (278, 4, 1, HEIGHT),
        (279, 4, 1, len(pixels)), (282, 5, 1, xres_offset), (283, 5, 1, yres_offset), (296, 3, 1, 1),
    ]
    with open(path, "wb") as out:
        out.write(b"II" + struct.pack("<HI", 42, ifd_offset))
        out.write(struct.pack("<H", entries))
        for tag, kind, count, value in tags:
            if kind == 3 and count == 1:
                out.write(struct.pack("<HHIHH", tag, kind, count, value, 0))
            else:
                out.write(struct.pack("<HHII", tag, kind, count, value))
        out.write(struct.pack("<I", 0))
        out.write(struct.pack("<HHH", 8, 8, 8))
        out.write(struct.pack("<II", 72, 1) * 2)
        out.write(pixels)


def write_world_file(path):
    """Pixel sizes and the outer top-left corner of the picture, which is
    where this viewer's world files place it."""
    with open(path, "w", newline="\n") as out:
        out.write("%.1f\n0.0\n0.0\n%.1f\n%.1f\n%.1f\n" % (PIXEL, -PIXEL, WEST, NORTH))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    target = sys.argv[1] if len(sys.argv) > 1 else here
    os.makedirs(target, exist_ok=True)
    write_tiff(os.path.join(target, "chart.tif"), picture(depths()))
    write_world_file(os.path.join(target, "chart.tfw"))


if __name__ == "__main__":
    main()
