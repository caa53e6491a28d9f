#!/usr/bin/env bash
# Makes the seed corpus of the archive fuzz target (fuzz/corpus/archive) from the shipped examples
# and the test fixtures: compiled study and test archives as the program's packer writes them
# (encrypted with the program's password), one unencrypted zip as another tool writes it, and one
# cut short; then (make_archive_seeds.py) archives whose members get past the member list: each kind
# of member, stored and deflated, plain and encrypted, and names to refuse. Needs a normal build (for qmpack) in build/ and Info-ZIP's zip.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
qmpack="${QMPACK:-$root/build/tools/qmpack}"
out="$root/fuzz/corpus/archive"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$out"

"$qmpack" "$out/multiply.qzz" "$root/data/EXAMPLES/MULTIPLY.QZS"
"$qmpack" "$out/capitals.qzt" "$root/data/EXAMPLES/CAPITALS.QZS" "$root/data/EXAMPLES/CAPITALS.CFG"
cp "$root/tests/fixtures/store/small.qzs" "$work/SMALL.QZS"
cp "$root/tests/fixtures/store/small.qzd" "$work/SMALL.QZG"
cp "$root/tests/fixtures/rtf/table.rtf" "$work/SMALLQ1.RTF" 2>/dev/null || cp "$root/fuzz/corpus/rtf/table.rtf" "$work/SMALLQ1.RTF"
"$qmpack" "$out/small-with-options.qzz" "$work/SMALL.QZS" "$work/SMALL.QZG" "$work/SMALLQ1.RTF"
cp "$root/tests/fixtures/study/cycle.qzs" "$work/CYCLE.QZS"
(cd "$work" && mkdir -p pics && printf 'GIF89a' >pics/CYCLE.GIF && zip -q -X "$out/cycle-plain.zip" CYCLE.QZS pics/CYCLE.GIF)
size=$(stat -c %s "$out/small-with-options.qzz")
head -c $((size * 2 / 3)) "$out/small-with-options.qzz" >"$out/small-cut-short.qzz"
python3 "$root/fuzz/make_archive_seeds.py" "$out" "$root"
