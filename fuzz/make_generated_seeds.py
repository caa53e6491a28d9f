#!/usr/bin/env python3
"""Writes the fuzz seeds that are too repetitive to keep in the repository: a document or deck of
many tiny pieces, the shape that costs the readers most for its size. scripts/fuzz writes them
into the build folder and hands that folder to libFuzzer beside fuzz/corpus/TARGET.

Usage: make_generated_seeds.py OUTDIR   (writes OUTDIR/rtf/... and OUTDIR/qzu/...)
"""
import json
import os
import sys


def many_paragraphs_rtf():
    # 8000 one-letter paragraphs, then 300 one-cell rows: paragraphs and cells at their cheapest.
    parts = ["{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\n"]
    parts += ["a\\par\n"] * 8000
    parts += ["\\trowd\\cellx100 \\cell\\row\n"] * 300
    parts.append("}")
    return "".join(parts).encode("ascii")


def many_paragraphs_qzu():
    # A rich deck: its table of one pair (28 cells of one letter each), then 18000 empty paragraphs.
    cell = {"c": [{"i": ["x"]}]}
    table = {"t": {"r": 1, "c": 28, "x": [cell] * 28}}
    deck = {"format": "quizmark-rich", "version": 1, "content": [table] + [{}] * 18000}
    return json.dumps(deck, separators=(",", ":")).encode("ascii")


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    out = sys.argv[1]
    for target, name, data in (("rtf", "many-paragraphs.rtf", many_paragraphs_rtf()),
                               ("qzu", "many-paragraphs.qzu", many_paragraphs_qzu())):
        folder = os.path.join(out, target)
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
