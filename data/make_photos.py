#!/usr/bin/env python3
"""Writes the demo's survey photographs: six small pictures of a made-up
seafloor (sand with ripples, rocks and shells; no real photographs) and the
texture collection photos.img that stands them as boards in a row along the
south of the demo seafloor, in front of the curtain and above the floor,
turned to face the demo's opening view (which looks north, turned 10
degrees east) and large enough there to be clicked.

    python3 data/make_photos.py [output directory]

Writes photos.img and photos/photo_N.ppm into the directory (default: the
directory of this script).  Standard library only; the output is the same on
every run.
"""
import math
import os
import random
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_seafloor as seafloor  # noqa: E402

WIDTH, HEIGHT = 96, 72
# A board stands 1.5 widths beyond its position along its own y axis, and
# faces that axis: with the heading of minus the view's heading it faces
# the opening view.
# Boards stretch with the height exaggeration like everything else: at the
# demo's three times, 800 m of height show as 2400, a 4:3 picture.
BOARD_WIDTH, BOARD_HEIGHT = 3200.0, 800.0
HEADING = -10
# Along the row: x, y of each board's position (metres from the seafloor's
# origin); the boards stand 4.8 km north of them.
TRACK = [(6000, -1500), (11500, -1500), (17000, -1500), (22500, -1500), (28000, -1500), (33500, -1500)]


def photo(seed):
    """The RGB bytes of one picture, top row first."""
    rng = random.Random(seed)
    sand = (rng.randint(150, 200), rng.randint(130, 170), rng.randint(90, 120))
    rocks = [(rng.uniform(0, WIDTH), rng.uniform(0, HEIGHT), rng.uniform(3, 9)) for _ in range(rng.randint(3, 8))]
    out = bytearray()
    for j in range(HEIGHT):
        for i in range(WIDTH):
            ripple = 18 * math.sin(i * 0.45 + 2.0 * math.sin(j * 0.12 + seed))
            light = 1.0 - 0.5 * (((i - WIDTH / 2) / WIDTH) ** 2 + ((j - HEIGHT / 2) / HEIGHT) ** 2)
            r, g, b = (c + ripple for c in sand)
            for x, y, radius in rocks:
                if (i - x) ** 2 + (j - y) ** 2 < radius * radius:
                    r, g, b = 70, 75, 80
            grain = rng.randint(-10, 10)
            out += bytes(max(0, min(255, int((c + grain) * light))) for c in (r, g, b))
    return bytes(out)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    target = sys.argv[1] if len(sys.argv) > 1 else here
    os.makedirs(os.path.join(target, "photos"), exist_ok=True)
    lines = ["BEGIN IMAGEFILE 1.1",
             "% Made-up survey photographs from data/make_photos.py, standing as boards",
             "% 3200 m wide in a row along the south of the seafloor.",
             "BILLBOARD",
             "LOCAL_ORIGIN %.1f %.1f 0" % (seafloor.ORIGIN[0], seafloor.ORIGIN[1]),
             "% x y z heading height width file"]
    a = math.radians(HEADING)
    for n, (x, y) in enumerate(TRACK):
        name = "photos/photo_%d.ppm" % n
        with open(os.path.join(target, name), "wb") as out:
            out.write(b"P6\n%d %d\n255\n" % (WIDTH, HEIGHT))
            out.write(photo(n))
        # The board's foot 300 m above the floor under its middle.
        d = 1.5 * BOARD_WIDTH
        bx, by = x - d * math.sin(a), y + d * math.cos(a)
        z = seafloor.depth(bx, by) + 300.0 + BOARD_HEIGHT / 2
        lines.append("%d %d %.1f %d %g %g %s" % (x, y, z, HEADING, BOARD_HEIGHT, BOARD_WIDTH, name))
    with open(os.path.join(target, "photos.img"), "w", newline="\n") as out:
        out.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
