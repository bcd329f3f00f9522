#!/usr/bin/env bash
# Builds the optimised flavour and runs every benchmark; figures are printed as ratios against a
# baseline measured in the same run.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh --tests
scripts/build.sh release

bin=build/release
app="$bin/korvela_artefacts/Release/korvela"
empty="$bin/bench/korvela_empty_app_artefacts/Release/KORVELA EMPTY"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME="$work/home" XDG_CONFIG_HOME="$work/config"
export ProgramW6432="$work/pf" CommonProgramW6432="$work/pf/Common Files"
unset DISPLAY

echo "=== probe: whole catalogue against the same 96 bare existence tests"
"$bin/bench/korvela_bench_probe" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
    --benchmark_format=json --benchmark_out="$work/probe.json" >/dev/null
python3 - "$work/probe.json" <<'PY'
import json, sys
data = json.load(open(sys.argv[1]))["benchmarks"]
med = {b["run_name"]: b["real_time"] for b in data if b.get("aggregate_name") == "median"}
raw, probe = med["rawExistenceTests"], med["wholeCatalogueProbe"]
print(f"raw 96 stat calls    median {raw / 1000:8.2f} us")
print(f"whole-catalogue probe median {probe / 1000:8.2f} us   ratio {probe / raw:4.2f}")
PY

echo "=== settings: opening on crafted files (1 own form at the 64 KiB bound, 2 8,000 nested elements,"
echo "    3 a value of 3,000 nested elements as text, 4 a document type naming /dev/zero, 5 2,000 keys,"
echo "    6 one byte over the bound, 7 a value of escapes filling the bound) against the program's own file (0)"
"$bin/bench/korvela_bench_settings" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true

echo "=== whole process: --status against an empty application (31 runs)"
bench/process_timing.py 31 "empty app:$(printf '%q' "$empty")" "--status:$(printf '%q' "$app") --status"

echo "=== snapshot: building, painting and encoding, against plain fills and flat encodes"
"$bin/bench/korvela_bench_snapshot" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true

echo "=== windowed: start to window, peak memory and idle load, against an empty window app (Xvfb)"
python3 bench/window_bench.py --build "$bin"
