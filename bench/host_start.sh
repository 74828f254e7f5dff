#!/usr/bin/env bash
# Cold start and peak memory of build/tessaroune against a minimal WebKitGTK
# window (bench/baseline.c) measured in the same run: median of five each,
# printed with the ratio. Start times come from the start-up probe lines
# ("probe first-script NS", "probe drawn NS") both programs print.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ -z "${DISPLAY:-}" ]; then
  exec env GSETTINGS_BACKEND=memory xvfb-run -a -s "-screen 0 1920x1080x24" bash "$0" "$@"
fi
export GSETTINGS_BACKEND=memory

APP=build/tessaroune
BASELINE=build/bench_baseline
cmake --build build --target bench_baseline -- --no-print-directory >/dev/null
RUNS=5
SIGN_IN_TEXT="Création de compte"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

descendants() {
  local pid=$1 child
  echo "$pid"
  for child in $(pgrep -P "$pid" || true); do descendants "$child"; done
}

# Sum of every process's peak resident set (kB).
peak_kb() {
  local total=0 pid hwm
  for pid in $(descendants "$1"); do
    hwm=$(awk '/^VmHWM:/ {print $2}' "/proc/$pid/status" 2>/dev/null || echo 0)
    total=$((total + ${hwm:-0}))
  done
  echo "$total"
}

# One cold start with a fresh data folder (no account, no stored page data)
# and the given cache folder, the clock read just before the exec.
# Prints "first_ms drawn_ms peak_kb".
run_once() {
  local cache=$1
  shift
  local log="$work/log" data="$work/data-$RANDOM$RANDOM"
  mkdir -p "$data"
  : >"$log"
  local start
  start=$(date +%s%N)
  XDG_DATA_HOME="$data" XDG_CACHE_HOME="$cache" TESSAROUNE_STARTUP_PROBE="$SIGN_IN_TEXT" \
    BASELINE_STAY=1 "$@" 2>"$log" &
  local pid=$! waited=0
  until grep -q '^probe drawn ' "$log"; do
    sleep 0.01
    waited=$((waited + 1))
    if [ $waited -gt 3000 ]; then echo "bench: no drawn probe from $*" >&2; kill "$pid"; exit 1; fi
  done
  local peak
  peak=$(peak_kb "$pid")
  kill $(descendants "$pid" | tac) 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  local first drawn
  first=$(awk '/^probe first-script / {print $3; exit}' "$log")
  drawn=$(awk '/^probe drawn / {print $3; exit}' "$log")
  echo "$(((first - start) / 1000000)) $(((drawn - start) / 1000000)) $peak"
}


median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

report() {
  local label=$1 column=$2 unit=$3
  local app base
  app=$(awk "{print \$$column}" "$work/app" | median)
  base=$(awk "{print \$$column}" "$work/base" | median)
  awk -v l="$label" -v a="$app" -v b="$base" -v u="$unit" \
    'BEGIN { printf "  %-40s %8d %s   baseline %8d %s   ratio %.2f\n", l, a, u, b, u, (b ? a / b : 0) }'
}

# First run on a machine: empty caches too (the GL shader cache among them).
# Later runs: the caches kept from a warm-up run, the data folder still fresh.
for scenario in first later; do
  : >"$work/app"
  : >"$work/base"
  if [ "$scenario" = later ]; then
    run_once "$work/cache-base" "$BASELINE" >/dev/null
    run_once "$work/cache-app" "$APP" >/dev/null
  fi
  for i in $(seq "$RUNS"); do
    if [ "$scenario" = first ]; then
      run_once "$work/cache-first-base-$i" "$BASELINE" >>"$work/base"
      run_once "$work/cache-first-app-$i" "$APP" >>"$work/app"
    else
      run_once "$work/cache-base" "$BASELINE" >>"$work/base"
      run_once "$work/cache-app" "$APP" >>"$work/app"
    fi
  done
  echo "host start-up, $scenario run (median of $RUNS, fresh data folder each run)"
  report "cold start to the page's first script" 1 ms
  report "cold start to the sign-in screen drawn" 2 ms
  report "peak memory, all processes" 3 kB
done
