#!/usr/bin/env bash
# Runs bench_zyklora once and prints each figure beside its floor as a Markdown table
# (benchmark | median | floor | ratio | target), made by bench/tabelle.py from the run's JSON.
#   bench/tabelle.sh [build folder] [benchmark options]
# The build folder defaults to build-release (a Release build); the options default to three
# repetitions of every benchmark but the line's, which need a broker and take a minute, and the
# remote view's, which take up to a minute each: pass --benchmark_filter=. for all of them.
# The benchmarks' own output goes to stderr.
set -euo pipefail
hier="$(cd "$(dirname "$0")" && pwd)"
wurzel="$(dirname "$hier")"
ordner="$wurzel/build-release"
if [ $# -gt 0 ] && [ "${1#--}" = "$1" ]; then
  ordner="$1"
  shift
fi
programm="$ordner/bin/bench_zyklora"
if [ ! -x "$programm" ]; then
  echo "tabelle.sh: no $programm; build it first (see README: Benchmarks)" >&2
  exit 2
fi
optionen=("$@")
if [ ${#optionen[@]} -eq 0 ]; then
  optionen=(--benchmark_filter='-BM_DDVeroeffentlicht|BM_DDBoden|BM_OKBestaetigt|BM_StartBisAlleWerte|BM_Linie|BM_Vnc')
fi
json="$(mktemp /tmp/zyklora-tabelle-XXXXXX.json)"
trap 'rm -f "$json"' EXIT
"$programm" --benchmark_repetitions=3 --benchmark_report_aggregates_only=true \
  --benchmark_out="$json" --benchmark_out_format=json "${optionen[@]}" >&2
python3 "$hier/tabelle.py" "$json"
