#!/usr/bin/env bash
# manual_restore and load_app_state on the ten-year document, against a byte
# copy and a plain SQLite read of the same file (see bench/restore_bench.cpp).
set -euo pipefail
cd "$(dirname "$0")/.."
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
npx tsx bench/generate.ts "$work/ten-years.json"
cmake --build build --target bench_restore -- --no-print-directory >/dev/null
BENCH_DOCUMENT="$work/ten-years.json" BENCH_WORK="$work" build/bench_restore
