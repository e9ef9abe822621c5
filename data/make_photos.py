#!/usr/bin/env python3
"""Writes the demo's survey photographs: six small pictures of a made-up
seafloor (sand with ripples, rocks and shells; no real photographs) and the
texture collection photos.img that stands them as boards along a track
across the ridge of the demo seafloor, well above its floor.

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
# Along the track: x, y (metres from the seafloor's origin) and heading.
TRACK = [(9000, 9000, -20), (14000, 12000, -20), (19000, 15000, -20),
         (24000, 18000, -20), (29000, 21000, -20), (33000, 24000, -20)]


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
             "% 1500 m wide along a track across the ridge.",
             "BILLBOARD",
             "LOCAL_ORIGIN %.1f %.1f 0" % (seafloor.ORIGIN[0], seafloor.ORIGIN[1]),
             "% x y z heading height width file"]
    for n, (x, y, heading) in enumerate(TRACK):
        name = "photos/photo_%d.ppm" % n
        with open(os.path.join(target, name), "wb") as out:
            out.write(b"P6\n%d %d\n255\n" % (WIDTH, HEIGHT))
            out.write(photo(n))
        z = seafloor.depth(x, y) + 900.0
        lines.append("%d %d %.1f %d 1125 1500 %s" % (x, y, z, heading, name))
    with open(os.path.join(target, "photos.img"), "w", newline="\n") as out:
        out.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
