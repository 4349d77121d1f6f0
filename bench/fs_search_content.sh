#!/usr/bin/env bash
# Benchmark (not a test): fs_search_content over a tree of about 20,000 text
# files against GNU grep -r -F on the same tree and query, in one run.
#   bench/fs_search_content.sh [FILES]        (default 20000)
# ZSW_INVOKE may name the zsw-invoke binary (default build/zsw-invoke, then
# build-test/zsw-invoke). Prints the best of five warm runs of each and the ratios,
# for the whole zsw-invoke process and for the command alone (less the process
# start-up, which loads the GTK and WebKit libraries).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
files=${1:-20000}
invoke=${ZSW_INVOKE:-}
if [[ -z $invoke ]]; then
  for c in "$here/build/zsw-invoke" "$here/build-test/zsw-invoke"; do
    [[ -x $c ]] && invoke=$c && break
  done
fi
[[ -x ${invoke:-} ]] || { echo "zsw-invoke not found: build it first (make build)" >&2; exit 1; }

tree=$(mktemp -d "${TMPDIR:-/tmp}/zsw-bench-XXXXXX")
trap 'rm -rf "$tree"' EXIT
python3 - "$tree" "$files" <<'PY'
import os, random, sys
root, count = sys.argv[1], int(sys.argv[2])
rng = random.Random(7)
words = ("alpha bravo charlie delta echo foxtrot golf hotel india juliet kilo lima mike "
         "november oscar papa quebec romeo sierra tango uniform victor whiskey xray yankee zulu "
         "blåbær ærlig øyeblikk gateway savings tokens energy water compression recall").split()
for i in range(count):
    d = os.path.join(root, "p%02d" % (i % 40), "q%02d" % (i // 40 % 25))
    os.makedirs(d, exist_ok=True)
    lines = []
    for n in range(50):
        line = " ".join(rng.choice(words) for _ in range(9))
        if rng.random() < 0.01:
            line += " zumi needle here"
        if i % 1000 == 7 and n == 25:
            line += " Rare Marker"
        lines.append(line)
    ext = ("md", "txt", "ts", "json")[i % 4]
    with open(os.path.join(d, "f%05d.%s" % (i, ext)), "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")
PY
now() { date +%s%N; }
out_file="$tree.out"
trap 'rm -rf "$tree" "$out_file"' EXIT
best() {  # best of five runs of "$@", in nanoseconds; output of the last run in $out_file
  local b=0 t0 t1
  for _ in 1 2 3 4 5; do
    t0=$(now); "$@" >"$out_file" || true; t1=$(now)
    ((b == 0 || t1 - t0 < b)) && b=$((t1 - t0))
  done
  echo "$b"
}
ms() { awk -v n="$1" 'BEGIN { printf "%.1f ms", n / 1e6 }'; }

grep -r -F -- "warm" "$tree" >/dev/null || true  # warm the page cache
start_ns=$(best "$invoke" get_install_locale)
echo "tree: $files files, $(du -sh --apparent-size "$tree" | cut -f1); zsw-invoke start-up alone $(ms "$start_ns")"
# A rare query (a few lines in the whole tree) and a common one (about 1% of all lines);
# maxResults is set high so that both walk the whole tree.
for query in "rare marker" "zumi needle"; do
  args=$(printf '{"root":"%s","query":"%s","maxResults":4294967295}' "$tree" "$query")
  grep_ns=$(best grep -r -F -- "$query" "$tree"); grep_hits=$(wc -l <"$out_file")
  grepi_ns=$(best grep -r -F -i -- "$query" "$tree"); grepi_hits=$(wc -l <"$out_file")
  zsw_ns=$(best "$invoke" fs_search_content "$args")
  zsw_hits=$(python3 -c 'import json,sys; print(len(json.load(open(sys.argv[1]))))' "$out_file")
  echo "query \"$query\""
  echo "  grep -r -F:        $(ms "$grep_ns") ($grep_hits lines)"
  echo "  grep -r -F -i:     $(ms "$grepi_ns") ($grepi_hits lines)"
  echo "  fs_search_content: $(ms "$zsw_ns") ($zsw_hits lines, letter case ignored)"
  awk -v z="$zsw_ns" -v s="$start_ns" -v g="$grep_ns" -v gi="$grepi_ns" 'BEGIN {
    printf "  ratio to grep -r -F:    %.2f whole process, %.2f command alone\n", z / g, (z - s) / g
    printf "  ratio to grep -r -F -i: %.2f whole process, %.2f command alone\n", z / gi, (z - s) / gi
  }'
done
