#!/usr/bin/env python3
"""Checks a Markdown page's benchmark tables against the benchmarks' own
results files, so that every figure a page quotes has its source.

A table belongs to the results file (bench/NAME/RESULTS.md) named last in
the text before it, since the page's last heading; tables with none named
there are not benchmark tables.  Each table of the page is one table of
that file (the one with the most of its column names; of several alike,
the first that holds its figures), and each of its figures is compared
with one figure of that file:
  - each column of the page is the file's column of the same name, or the
    only one whose name begins with it ("viewer peak"; "gdal_translate" for
    "gdal_translate -of ENVI (whole process)"), in that table or in one
    other; a name joined with ", " or " / " ("median / 95th / max") takes
    the figures of each named column in turn;
  - each row of the page is one row of each such table: the row of the
    same first cell (after writing "\u00b2" as "^2" and "\u00d7" as "x"),
    and among rows of the same name, the one whose next cells, column by
    column, are the page's (its key cells: "1M", "8");
  - the numbers of a page cell, in order, are the first numbers of the
    file's cell (or of each joined column's), each as printed there or
    rounded to fewer digits, or in millions where the page writes "M" and
    the file does not; a cell without numbers is the file's cell as
    written.
A page that names a machine ("a shared 15-core machine") must name the
file's.

    bench_tables.py PAGE [ROOT]

prints one line for each figure without its source and exits 1 when there
is any; ROOT is the source tree (by default the folder above tests/).
"""
import os
import re
import sys

RESULTS = re.compile(r"bench/[A-Za-z0-9_]+/RESULTS\.md")
NUMBER = re.compile(r"(?<![\d.])(-?\d+(?:\.\d+)?)(\s*M\b)?")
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


def numbers(text):
    """The numbers of text as printed, each with whether a "M" (millions)
    follows it."""
    return [(m.group(1), m.group(2) is not None) for m in NUMBER.finditer(text.replace("^2", ""))]


def number_matches(mine, theirs):
    """Whether the page's number mine (text, millions) is the results file's
    number theirs: as printed there, rounded to fewer digits, or in
    millions where the page writes "M" and the file does not."""
    n, millions = mine
    t, their_millions = theirs
    if n == t:
        return True
    digits = len(n.split(".")[1]) if "." in n else 0
    their_digits = len(t.split(".")[1]) if "." in t else 0
    value = float(t)
    if millions and not their_millions:
        return "%.*f" % (digits, value / 1e6) == n
    return digits < their_digits and "%.*f" % (digits, value) == n


def numbers_match(mine, parts):
    """Whether the page cell's numbers, in order, are the numbers of parts
    (the numbers of each results cell the page's column names, in order):
    each part's first numbers, as many as the page quotes of it."""
    if not parts:
        return not mine
    first, rest = parts[0], parts[1:]
    for k in range(min(len(first), len(mine)), -1, -1):
        if all(number_matches(a, b) for a, b in zip(mine[:k], first[:k])) and numbers_match(mine[k:], rest):
            return True
    return False


AMBIGUOUS = -1


def column_named(name, header):
    """The index of the column of header (a results table's header cells)
    that name names: the one of that name, else the only one whose name
    begins with it (followed by a space or a comma); None for none, and
    AMBIGUOUS for several."""
    if name in header:
        return header.index(name)
    starting = [i for i, h in enumerate(header) if h.startswith(name + " ") or h.startswith(name + ",")]
    if len(starting) > 1:
        return AMBIGUOUS
    return starting[0] if starting else None


def columns_of(name, results_tables, main):
    """Where the page's column name takes its figures: a list of (table
    index, column index), the one column of that name in the table main,
    else in one other table of the file, else each part of a name joined
    with ", " or " / " ("ratio, frame / full"); None when any part names
    no column."""
    found = column_named(name, results_tables[main][1])
    if found == AMBIGUOUS:
        return None
    if found is not None:
        return [(main, found)]
    others = [(t, column_named(name, h)) for t, (_, h, _) in enumerate(results_tables) if t != main]
    others = [(t, c) for t, c in others if c is not None and c != AMBIGUOUS]
    if len(others) == 1:
        return others
    parts = re.split(r", | / ", name)
    if len(parts) == 1:
        return None
    where = []
    for part in parts:
        one = columns_of(part, results_tables, main)
        if one is None:
            return None
        where.extend(one)
    return where


def row_of(row, columns, table):
    """The one row of table (rows of cells) that the page's row is: the row
    with its first cell, and among several, the one whose next cells, one
    column after another, are the page's as written (the row's key cells:
    "big.jpg", "kv-decode"; "1M", "8"); None when none or several are."""
    same = [t for t in table if t and t[0] == row[0]]
    for cell, cols in zip(row[1:], columns[1:]):
        if len(same) < 2:
            break
        if len(cols) != 1:
            continue
        k = cols[0][1]
        narrowed = [t for t in same if k < len(t) and t[k] == cell]
        if narrowed:
            same = narrowed
    return same[0] if len(same) == 1 else None


def table_problems(header, rows, results_tables, main, source):
    """The problems of the page's table (header and rows of cells) against
    the results file's tables, taking its figures from the table main
    first: each page column names its column (columns_of), each page row
    its row of each table (row_of, by the first cell and the text cells),
    and each figure is compared with that one cell's."""
    columns = [columns_of(h, results_tables, main) for h in header]
    problems = []
    for h, cols in zip(header, columns):
        if cols is None:
            problems.append("%s: the column %s is not a column of %s" % (source, h, source))
    if problems:
        return problems
    for r in rows:
        matched = {}
        for t in sorted({t for cols in columns for t, _ in cols}):
            matched[t] = row_of(r, columns, results_tables[t][2])
        if matched.get(main) is None:
            problems.append("%s: row %s is not in %s (or is there more than once)" % (source, r[0], source))
            continue
        for cell, cols in zip(r[1:], columns[1:]):
            theirs = [matched[t][c] if matched[t] is not None and c < len(matched[t]) else None for t, c in cols]
            mine = numbers(cell)
            if not mine:
                good = cell == "" or (len(theirs) == 1 and theirs[0] == cell)
            else:
                good = numbers_match(mine, [numbers(x) for x in theirs if x is not None])
            if not good:
                problems.append("%s: row %s: %s is not in the results file's row" % (source, r[0], cell))
    return problems


def check_table(header, rows, results_tables, source):
    """Problems of one page table (its header cells and rows of cells)
    against the results file's tables: none when one table of the file
    (with the most of the page's column names, the first such in which
    every figure is found) holds every row and figure."""
    if not results_tables:
        return ["%s: has no table" % source]
    scores = [sum(column_named(h, theirs) not in (None, AMBIGUOUS) for h in header) for _, theirs, _ in results_tables]
    best = [t for t, s in enumerate(scores) if s == max(scores)]
    first = None
    for t in best:
        problems = table_problems(header, rows, results_tables, t, source)
        if not problems:
            return []
        if first is None:
            first = problems
    return first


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
    for start, header, rows in tables(lines):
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
        problems.extend(check_table(header, rows, results_tables, source))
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
