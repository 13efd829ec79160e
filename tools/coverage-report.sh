#!/usr/bin/env bash
# Merges the counts the programs of a coverage build wrote
# (BUILD/profiles/*.profraw) and prints, per library and room of the game,
# the share of its lines and functions that ran, and the game's total.
# The game is what `rovan` and the end-to-end driver link: tests, fuzz
# targets, benchmarks, demos, the test kit and the installer are left out.
#   coverage-report.sh BUILD SOURCE
set -euo pipefail
build=$1
source=$2
bin=/usr/lib/llvm-14/bin
profiles=$build/profiles
shopt -s nullglob
raw=("$profiles"/*.profraw)
if [ ${#raw[@]} -eq 0 ]; then
  echo "coverage: no counts in $profiles (did the scenarios run?)" >&2
  exit 1
fi
"$bin/llvm-profdata" merge -sparse -o "$profiles/merged.profdata" "${raw[@]}"
report=$profiles/report.txt
"$bin/llvm-cov" report "$build/game/rovan" -object "$build/e2e/rovan_e2e" \
  -instr-profile="$profiles/merged.profdata" \
  -ignore-filename-regex='(/tests/|/fuzz/|/fuzz_seeds/|/testkit/|/e2e/|/bench/|/demos/|/patch/|^/usr/)' \
  > "$report"
# Columns of a file's row: name, regions (3), functions (3), lines (3).
# A file belongs to its library's folder, or to its room in the two
# libraries kept in rooms.
summary=$profiles/summary.txt
awk -v root="$source/" '
  $1 ~ /\.(cpp|cc|h)$/ && NF >= 10 {
    path = $1; if (index(path, root) == 1) path = substr(path, length(root) + 1)
    n = split(path, part, "/")
    group = part[1]
    if ((group == "game" || group == "vehicles" || group == "ai" || group == "engine") && n > 2) group = part[1] "/" part[2]
    fn[group] += $5; fnMiss[group] += $6; ln[group] += $8; lnMiss[group] += $9
    tfn += $5; tfnMiss += $6; tln += $8; tlnMiss += $9
  }
  END {
    for (g in ln)
      printf "%-22s %8d %6.1f%% %10d %6.1f%%\n", g, ln[g], 100 * (ln[g] - lnMiss[g]) / ln[g],
             fn[g], fn[g] ? 100 * (fn[g] - fnMiss[g]) / fn[g] : 0 | "sort"
    close("sort")
    printf "%-22s %8d %6.1f%% %10d %6.1f%%\n", "the game", tln, tln ? 100 * (tln - tlnMiss) / tln : 0,
           tfn, tfn ? 100 * (tfn - tfnMiss) / tfn : 0
  }' "$report" > "$summary"
printf "%-22s %8s %7s %10s %7s\n" "library" "lines" "run" "functions" "run"
cat "$summary"
echo "(per file: $report)"
