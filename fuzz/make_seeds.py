#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets into fuzz/seeds/<target>/:
small files of each format as the unit and program tests use them.  The
fixtures under tests/data are added by run.sh as they are."""
import os, sys

here = os.path.dirname(os.path.abspath(__file__))
out = os.path.join(here, "seeds")

def put(target, name, text):
    d = os.path.join(out, target)
    os.makedirs(d, exist_ok=True)
    with open(os.path.join(d, name), "w", newline="") as f:
        f.write(text)

put("keyword_file", "sample.kw", 'BEGIN SAMPLE 1.0\n% comment\nCOLOR 1 0.5 0 1\nNAME "a b"\nLOCAL_ORIGIN 1 2 3\n')
put("keyword_file", "crlf.kw", "BEGIN SAMPLE 1.0\r\nPROJECT UTM.ZONE19 CENTER 1 2 3\r\n")

put("clut", "ramp.clut", "clut1.0\n0 0 0 255 255\n100 255 0 0 255\n200 255 255 255 128\ndone\n")

regular = "COLS_ROWS 4 3\nCELLSIZE 1 1\nGRID_ORIGIN 10 20\nEND_HEADER\n0 1 4 9\n7 7 9 13\n28 27 28 31\nEND\n"
listed = "COLS_ROWS 4 3\nCELLSIZE VARIABLE VARIABLE\nEND_HEADER\n13 12 11 10\n20 21 22\n9 4 1 0\n13 9 7 7\n31 28 27 28\nEND\n"
implicit = "COLS_ROWS 2 2\nCELLSIZE IMPLICIT\nEND_HEADER\n0 0 1  1 0 2\n0 1 3  1 1 4\nEND\n"
partial = "COLS_ROWS 6 2\nCELLSIZE 1 1\nGRID_ORIGIN 0 0\nSHAPE PARTIAL\nVALID_DATA BETWEEN 0 10\nEND_HEADER\n2 4 7.0 8.0\n0 6 1 2 3 4 5 6\nEND\n"
columns = "LAYOUT COLUMN_MAJOR INVERTED_ROWS\nCOLS_ROWS 2 3\nCELLSIZE VARIABLE VARIABLE PER_RECORD\nEND_HEADER\n0 1 2\n10 1 2 3\n11 4 5 6\nEND\n"
for name, section in [("regular", regular), ("listed", listed), ("implicit", implicit), ("partial", partial),
                      ("columns", columns)]:
    put("gutm", name + ".gutm", "BEGIN GUTM 1.1\nCELLSIZE 0.25\nPROJECT IDENTITY BILINEAR\nBEGIN CONVERSION_GRID 1.0\n" + section)
put("gutm", "utm.gutm", "BEGIN GUTM 1.1\nCELLSIZE 500\nPROJECT UTM.ZONE19 BILINEAR\nBEGIN CONVERSION_GRID 1.0\n"
    "COLS_ROWS 3 2\nCELLSIZE 0.01 0.01\nGRID_ORIGIN -69 42\nEND_HEADER\n1 2 3\n4 5 6\nEND\n")
put("gutm", "full.gutm", "BEGIN GUTM 1.1\nCOLS_ROWS 3 2\nCELLSIZE 10\nSHAPE FULLGRID\nLOCAL_ORIGIN 0 0 0\n1 2 3\n4 5 6\n")
put("gutm", "partial.gutm", "BEGIN GUTM 1.1\nCOLS_ROWS 6 2\nCELLSIZE 10\nUSE_ALTERNATE_DATA\nLOCAL_ORIGIN 0 0 0\n"
    "2 4 5.0 1 6.0 2\n0 1 3 4\n")

def d24(v): return ("%24.15E" % v).replace("E", "D")
def i6(v): return "%6d" % v
a = "FUZZ SEED DEM".ljust(144) + i6(1) + i6(1) + i6(0) + i6(0) + d24(0.0) * 15 + i6(3) + i6(2) + i6(4)
a += d24(-432000) + d24(162000) + d24(-432000) + d24(162009) + d24(-431994) + d24(162009) + d24(-431994) + d24(162000)
a += d24(100) + d24(1200) + d24(0.0) + i6(0) + "%12.6E" % 3 + "%12.6E" % 3 + "%12.6E" % 1 + i6(1) + i6(3)
recs = [a.ljust(1024)]
lines = [a]
for p in range(3):
    n = 4 - (p == 1)
    b = i6(1) + i6(p + 1) + i6(n) + i6(1) + d24(-432000 + 3 * p) + d24(162000 + 3 * (p == 1)) + d24(0) + d24(100) + d24(1200)
    b += "".join(i6(-32767 if (p, k) == (2, 1) else 100 + 100 * p + 300 * k) for k in range(n))
    recs.append(b.ljust(1024))
    lines.append(b)
put("dem", "blocks.dem", "".join(recs))
put("dem", "lines.dem", "".join(r + "\r\n" for r in lines))

put("stream", "points.sss", "% a comment\nHANDLER min\nBEGIN SOUNDING_STREAM\nFNAME data/points.xyz\nFTYPE utmxyz\n"
    "RESOLUTION 2.5\nRADIUS 3\nPOSITIVE_DEPTH 1\n")
put("stream", "swaths.sws", "BEGIN SWATH_STREAM\r\nFNAME s.txt\r\nFTYPE ascii\r\nHANDLER mean\r\n")
put("stream", "points.xyz", "500000 4100000 -30\n500001.5 4100002 -31e0\n1 2\n")
put("stream", "swaths.txt", "Pos: (easting northing) 500100 4200200\nAttitude: (roll pitch heading heave) 1 2 90 0.5\n"
    "Soundings: 2\n500090 4200190 -30\n500110 4200210 -31.5\nPos: (easting northing) 500101 4200201\n"
    "Attitude: (roll pitch heading heave) 0 0 91 0\nSoundings: 0\n")

put("pts", "export.pts", "Reson export\nheader line\nSOL E: 500000.5 N: 4100000\n1 2 3 4\n5 6 7 8\nblock end\n9 10 11 12\n")
put("pts", "crlf.pts", "SOL E: 10 N: 20\r\n1 2 3 4\r\n5 6 7 8\r\n")

put("asc", "latlong.asc", "42.5 -70.25 0\n42.51 -70.24 -12.5\n42.52 -70.23 -13\nnot numbers\n42.53 -70.22 -14\n")

put("scene_file", "scene.zeb", "lead.sample\nend\ntextures\nocean.clut depths *\nobjects\na.sample a default\n"
    "b.gutm b depths\nend\nscript.tcl\n")
put("scene_file", "short.zeb", "textures\nt.clut t\n")

put("world_file", "chart.tfw", "25.0\n0.0\n0.0\n-25.0\n512000.0\n7018000.0\n")
put("world_file", "tiles.jgw", "2 0 0 -2 1000 5000\nREPEAT\n")
put("world_file", "crlf.mgw", "1.5\r\n0\r\n0\r\n-1.5\r\n0\r\n120\r\n")
