#!/usr/bin/env python3
"""Writes the examples of the README and the docs/ pages into a folder, as a
user copies them.

An example is an indented code block after a line "<!-- example: NAME -->"
(indented or not): its lines, less the block's own indentation, become the
file NAME in the folder.  A block after "<!-- head-of: PATH -->" is the
head of a file the demo's generators write: its lines up to a line "..."
go to head-of/PATH.  The names written are printed one a line.

    readme_examples.py OUTDIR PAGE...

Names are shared by all the pages: one folder holds them all, as a user
who copies the examples of several pages has them.

    readme_examples.py --check PAGE...

prints, one a line, what is wrong with the pages as Markdown (a Contents
list that is not the page's headings, a broken table, a link to a file or
heading that does not exist) and with their figures: each row of a table
after a line "<!-- figures: PATH -->" (PATH from the source tree) is one
row of PATH, every figure in it the figure of its column in that row as
PATH prints it or rounded (bench_tables.py's rule, so a page may round
figures, name a column by the start of its name, or join columns), and a
figure in the text after such a mark (a number and a unit of time, memory,
rate or ratio) is one PATH gives.  On a page of benchmarks every table must
be so marked.

    readme_examples.py --check --root DIR PAGE...

takes the files the marks name from DIR rather than from this source tree.
"""
import os
import re
import sys
import unicodedata

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import bench_tables  # noqa: E402  (beside this script)

MARK = re.compile(r"^\s*<!-- (example|head-of): (\S+) -->\s*$")


def block_after(lines, start):
    """The indented block after lines[start] (blank lines before it skipped),
    without its indentation, and the index after it."""
    i = start
    while i < len(lines) and not lines[i].strip():
        i += 1
    if i >= len(lines):
        return [], i
    indent = len(lines[i]) - len(lines[i].lstrip(" "))
    if indent < 4:
        return [], i
    block = []
    while i < len(lines):
        line = lines[i]
        if line.strip() and len(line) - len(line.lstrip(" ")) < indent:
            break
        block.append(line[indent:] if line.strip() else "")
        i += 1
    while block and not block[-1]:
        block.pop()
    return block, i


def main():
    out, pages = sys.argv[1], sys.argv[2:]
    seen = {}
    for page in pages:
        write_examples(page, out, seen)


def write_examples(page, out, seen):
    """Writes the marked examples of page into out; seen maps each name
    written to its page."""
    with open(page, encoding="utf-8") as f:
        lines = f.read().split("\n")
    shown = os.path.relpath(page)
    i = 0
    while i < len(lines):
        m = MARK.match(lines[i])
        if not m:
            i += 1
            continue
        kind, name = m.groups()
        block, i = block_after(lines, i + 1)
        if not block:
            sys.exit("%s: no indented block after the mark of %s" % (shown, name))
        if kind == "head-of":
            block = block[:block.index("...")] if "..." in block else block
            name = os.path.join("head-of", name)
        if name in seen:
            sys.exit("%s: an example named %s, as in %s" % (shown, name, seen[name]))
        seen[name] = shown
        path = os.path.join(out, name)
        os.makedirs(os.path.dirname(path) or ".", exist_ok=True)
        with open(path, "w", encoding="utf-8", newline="\n") as f:
            f.write("\n".join(block) + "\n")
        print(name)


def anchor(heading):
    """The anchor a Markdown renderer (GitHub's rule) gives a heading."""
    text = re.sub(r"[`*_]", "", heading.strip().lower())
    text = "".join(c for c in text if c in " -" or unicodedata.category(c)[0] in "LN")
    return text.replace(" ", "-")


def cells(row):
    """The cells of a table row.  As GitHub reads a table, every '|' not
    escaped ('\\|') is a border, inside backquotes too."""
    return [c.strip() for c in re.split(r"(?<!\\)\|", row.strip())[1:-1]]


FIGURE = re.compile(r"(?<![\w.])(\d[\d,.]*\s?(?:s|ms|ns|MiB|GiB|GB|MB|M/s|M nodes|times|×)(?![\w]))")
FIGURES_MARK = re.compile(r"^<!-- figures: (\S+) -->$")


def check_page(page, root):
    """What is wrong with page (a list of texts)."""
    shown = os.path.relpath(page, root)
    with open(page, encoding="utf-8") as f:
        lines = f.read().split("\n")
    problems = []
    headings, fenced, code = [], False, set()
    for n, line in enumerate(lines):
        if line.startswith("```"):
            fenced = not fenced
        if fenced or line.startswith("    ") or line.startswith("\t"):
            code.add(n)
        elif re.match(r"^#{1,6} ", line):
            headings.append((len(line) - len(line.lstrip("#")), line.lstrip("#").strip()))
    anchors = {anchor(h) for _, h in headings}
    # The Contents list: the page's second-level headings, in order.
    if "Contents:" in lines:
        i = lines.index("Contents:") + 1
        while i < len(lines) and not lines[i].strip():
            i += 1
        listed = []
        while i < len(lines) and lines[i].startswith("- ["):
            m = re.match(r"- \[(.*)\]\(#(.*)\)$", lines[i])
            listed.append((m.group(1), m.group(2)) if m else (lines[i], ""))
            i += 1
        wanted = [(h, anchor(h)) for level, h in headings if level == 2]
        if listed != wanted:
            problems.append("%s: the Contents list %s is not its headings %s" % (shown, listed, wanted))
    # Tables: a header, a rule, rows of as many cells; no blank line within.
    i = 0
    while i < len(lines):
        if i in code or not lines[i].startswith("|"):
            i += 1
            continue
        start = i
        while i < len(lines) and lines[i].startswith("|"):
            i += 1
        rows = lines[start:i]
        width = len(cells(rows[0]))
        if len(rows) < 2 or not re.match(r"^\|(\s*:?-+:?\s*\|)+\s*$", rows[1]):
            problems.append("%s:%d: a table without a header and its rule" % (shown, start + 1))
        for k, row in enumerate(rows):
            if len(cells(row)) != width or not row.rstrip().endswith("|"):
                problems.append("%s:%d: a row of %d cells in a table of %d" % (shown, start + k + 1, len(cells(row)), width))
        j = i
        while j < len(lines) and not lines[j].strip():
            j += 1
        if j > i and j < len(lines) and lines[j].startswith("|") and j not in code \
                and not re.match(r"^\|(\s*:?-+:?\s*\|)+\s*$", lines[j + 1] if j + 1 < len(lines) else ""):
            problems.append("%s:%d: a blank line splits a table" % (shown, i + 1))
    # Links and pictures: the file exists, and so does the heading named.
    for n, line in enumerate(lines):
        if n in code:
            continue
        for target in re.findall(r"\]\(([^)\s]+)\)", re.sub(r"`[^`]*`", "", line)):
            if re.match(r"^[a-z]+:", target):
                continue
            path, _, name = target.partition("#")
            there = os.path.normpath(os.path.join(os.path.dirname(page), path)) if path else page
            if not os.path.exists(there):
                problems.append("%s:%d: a link to %s, which does not exist" % (shown, n + 1, path))
                continue
            if name:
                if there.endswith(".md"):
                    with open(there, encoding="utf-8") as f:
                        theirs = {anchor(m.group(1)) for m in re.finditer(r"(?m)^#{1,6} (.*)$", f.read())}
                else:
                    theirs = set()
                if name not in theirs:
                    problems.append("%s:%d: a link to #%s, no heading of %s" % (shown, n + 1, name, path or shown))
    problems += check_figures(page, shown, lines, code, root)
    return problems


def check_figures(page, shown, lines, code, root):
    """The figures of page against the results files its marks name."""
    problems, source, results = [], None, ""
    benchmarks = os.path.basename(page) == "benchmarks.md"
    i = 0
    while i < len(lines):
        line = lines[i]
        m = FIGURES_MARK.match(line.strip())
        if m:
            source = m.group(1)
            path = os.path.join(root, source)
            if not os.path.exists(path):
                problems.append("%s:%d: figures from %s, which does not exist" % (shown, i + 1, source))
                results = ""
            else:
                with open(path, encoding="utf-8") as f:
                    results = f.read()
            mark_line = i
            i += 1
            continue
        if line.startswith("|") and i not in code:
            start = i
            while i < len(lines) and lines[i].startswith("|"):
                i += 1
            marked = source is not None and lines[start - 2:start - 1] == [lines[mark_line]] if source else False
            if marked:
                rows = [bench_tables.cells(row) for row in lines[start + 2:i]]
                for problem in bench_tables.check_table(bench_tables.cells(lines[start]), rows,
                                                            bench_tables.tables(results.split("\n")), source):
                    problems.append("%s:%d: %s" % (shown, start + 1, problem))
            elif benchmarks:
                problems.append("%s:%d: a table of figures without the mark of its results file" % (shown, start + 1))
            continue
        if source is not None and i not in code and not line.startswith("<!--"):
            for figure in FIGURE.findall(re.sub(r"`[^`]*`", "", line)):
                if figure not in results:
                    problems.append("%s:%d: the figure %s is not in %s" % (shown, i + 1, figure, source))
        elif source is None and benchmarks and i not in code:
            for figure in FIGURE.findall(re.sub(r"`[^`]*`", "", line)):
                problems.append("%s:%d: the figure %s has no results file" % (shown, i + 1, figure))
        i += 1
    return problems


def check(pages):
    """Prints what is wrong with pages, one line each; the results files the
    marks name are this source tree's, or those under the folder after
    --root."""
    root = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
    if pages[:1] == ["--root"] and len(pages) > 1:
        root, pages = pages[1], pages[2:]
    for page in pages:
        for problem in check_page(page, root):
            print(problem)


if __name__ == "__main__":
    if sys.argv[1:2] == ["--check"]:
        check(sys.argv[2:])
    else:
        main()
