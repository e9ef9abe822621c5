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
"""
import os
import re
import sys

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


if __name__ == "__main__":
    main()
