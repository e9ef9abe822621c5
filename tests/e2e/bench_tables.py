#!/usr/bin/env python3
"""Checks a Markdown page's benchmark tables against the benchmarks' own
results files, so that every figure a page quotes has its source.

A table belongs to the results file (bench/NAME/RESULTS.md) named last in
the text before it, since the page's last heading; tables with none named
there are not benchmark tables.  Each row of such a table must be a row of
that file (its first cell the same, after writing "²" as "^2" and "×" as
"x"), and each of its other cells must be found in that row: every number
in the cell is a number of the row as printed there, or rounded to the
cell's digits (also in millions, for a cell ending in "M"), and a cell
without numbers is text of the row.  The row is looked for in one table of
the file first, then in all the file's rows of that name together (a page
may join figures the file prints in two tables).  A page that names a
machine ("a shared 15-core machine") must name the file's.

    bench_tables.py PAGE [ROOT]

prints one line for each figure without its source and exits 1 when there
is any; ROOT is the source tree (by default the folder above tests/).
"""
import os
import re
import sys

RESULTS = re.compile(r"bench/[A-Za-z0-9_]+/RESULTS\.md")
NUMBER = re.compile(r"-?\d+(?:\.\d+)?")
CORES = re.compile(r"(\d+)-core machine")


def normal(text):
    """The text as results files write it."""
    return (text.replace("\u00b2", "^2").replace("\u00d7", "x").replace("\u2013", "-")
            .replace("\u00a0", " ").strip())


def cells(line):
    """The cells of a table row, normalised."""
    return [normal(c) for c in line.strip().strip("|").split("|")]


def is_separator(line):
    return re.fullmatch(r"\s*\|?(\s*:?-+:?\s*\|)+\s*:?-*:?\s*\|?\s*", line) is not None


def tables(lines):
    """Each table of lines as (index of its header, header cells, rows of
    cells), where a table is a header line, a separator and rows."""
    found = []
    i = 0
    while i + 1 < len(lines):
        if lines[i].lstrip().startswith("|") and is_separator(lines[i + 1]):
            rows = []
            j = i + 2
            while j < len(lines) and lines[j].lstrip().startswith("|"):
                rows.append(cells(lines[j]))
                j += 1
            found.append((i, cells(lines[i]), rows))
            i = j
        else:
            i += 1
    return found


def figure_found(cell, row):
    """Whether every figure of the page's cell is in the results row (a list
    of cells)."""
    if not cell:
        return True
    theirs = " | ".join(row[1:])
    numbers = NUMBER.findall(cell.replace("^2", ""))
    if not numbers:
        return cell in theirs
    values = [float(n) for n in NUMBER.findall(theirs)]
    printed = set(NUMBER.findall(theirs))
    millions = re.search(r"\d\s*M\b", cell) is not None
    for n in numbers:
        if n in printed:
            continue
        digits = len(n.split(".")[1]) if "." in n else 0
        scales = (1.0, 1e6) if millions else (1.0,)
        if not any("%.*f" % (digits, v / s) == n for v in values for s in scales):
            return False
    return True


def row_problems(row, candidates):
    """The cells of the page's row not found in the first of candidates (rows
    of the results file) that has the same first cell."""
    return [c for c in row[1:] if not figure_found(c, candidates)]


def check_table(rows, results_tables, source):
    """Problems of one page table against the results file's tables."""
    # One table of the file that holds every row of the page's.
    for _, _, theirs in results_tables:
        by_key = {r[0]: r for r in theirs}
        if all(r[0] in by_key and not row_problems(r, by_key[r[0]]) for r in rows):
            return []
    problems = []
    for r in rows:
        same = [t for _, _, theirs in results_tables for t in theirs if t and t[0] == r[0]]
        if not same:
            problems.append("%s: row %s is not in %s" % (source, r[0], source))
            continue
        joined = [r[0]] + [c for t in same for c in t[1:]]
        for c in row_problems(r, joined):
            problems.append("%s: row %s: %s is not in the results file's row" % (source, r[0], c))
    return problems


def check_page(page, root):
    """Every problem of the benchmark tables of the Markdown file page
    against the results files under root, one text each; none when every
    figure has its source (and a page without benchmark tables has none)."""
    with open(page, encoding="utf-8") as f:
        lines = f.read().split("\n")
    problems = []
    parsed = {}
    source, since = None, 0
    at = 0
    for start, _, rows in tables(lines):
        for k in range(at, start):
            line = lines[k]
            if line.startswith("#"):
                source, since = None, k
            if not line.lstrip().startswith("|"):
                named = RESULTS.findall(line)
                if named:
                    source = named[-1]
        at = start + 2 + len(rows)
        if source is None:
            continue
        path = os.path.join(root, source)
        if source not in parsed:
            try:
                with open(path, encoding="utf-8") as f:
                    text = f.read()
            except OSError as e:
                problems.append("%s: cannot be read (%s)" % (source, e.strerror))
                parsed[source] = None
                continue
            parsed[source] = (text, tables(text.split("\n")))
        if parsed[source] is None:
            continue
        text, results_tables = parsed[source]
        before = " ".join(lines[since:start])
        for cores in CORES.findall(before):
            if ("on %s cores" % cores) not in text and ("%s cores" % cores) not in text:
                problems.append("%s: the page's %s-core machine is not the results file's" % (source, cores))
        problems.extend(check_table(rows, results_tables, source))
    return list(dict.fromkeys(problems))


def main():
    if len(sys.argv) not in (2, 3):
        print(__doc__.strip().split("\n\n")[-2].strip(), file=sys.stderr)
        return 2
    root = sys.argv[2] if len(sys.argv) == 3 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
    problems = check_page(sys.argv[1], root)
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
