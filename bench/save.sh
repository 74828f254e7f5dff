#!/usr/bin/env bash
# save_app_state and load_app_state of the ten-year document through the real
# bridge, whole and in pieces, against a plain SQLite write of the same text
# (bench/save_bench.cpp).
set -euo pipefail
cd "$(dirname "$0")/.."
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
npx tsx bench/generate.ts "$work/ten-years.json"
cmake --build build --target bench_save -- --no-print-directory >/dev/null
BENCH_DOCUMENT="$work/ten-years.json" GSETTINGS_BACKEND=memory \
  xvfb-run -a -s "-screen 0 1920x1080x24" build/bench_save --gtest_brief=1
