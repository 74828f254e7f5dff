#!/usr/bin/env bash
# The real window with the ten-year document of bench/generate.ts beside the
# default document (same accounts, signed in), measured in the same run (see
# bench/window_bench.cpp): start to the signed-in screen, planning one
# appointment (click on ENREGISTRER to the card shown, and to the row
# committed), the page's longest stall meanwhile, a consultation from that
# appointment's card (a medication handed out, an amount, a next visit) and a
# blank one (click on ENREGISTRER to the form closed and the visit at the head
# of the history, and to the row committed; the longest stalls until then and
# during the save), the peak memory of all processes and of each. Planning is
# measured right after the start and once the page has settled. Then each
# long screen, from starts of its own: the sidebar click to the records shown,
# and a search from its last key to the answer shown, right after the start
# (the search typed at once) and once settled. Each figure with the target it
# is held to.
set -euo pipefail
cd "$(dirname "$0")/.."
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cmake --build build --target bench_window -- --no-print-directory >/dev/null
npx tsx bench/generate.ts "$work/ten-years.json"
npx tsx bench/generate.ts "$work/default.json" --default
export GSETTINGS_BACKEND=memory
figures() { awk '/^[a-z_]+ -?[0-9.]+$/'; }
for doc in default ten-years; do
  BENCH_JSON="$work/$doc.json" BENCH_DB="$work/$doc.sqlite3" build/bench_window --gtest_filter=WindowBench.Prepare >/dev/null
  rm "$work/$doc.json"
  BENCH_DB="$work/$doc.sqlite3" BENCH_RUNS="${BENCH_RUNS:-3}" \
    xvfb-run -a -s "-screen 0 1920x1080x24" build/bench_window --gtest_filter=WindowBench.Measure --gtest_brief=1 \
    | figures >"$work/$doc.figures"
  BENCH_DB="$work/$doc.sqlite3" \
    xvfb-run -a -s "-screen 0 1920x1080x24" build/bench_window --gtest_filter=WindowBench.Screens --gtest_brief=1 \
    | figures >>"$work/$doc.figures"
done

median() { awk -v k="$1" '$1 == k {print $2}' "$2" | sort -n | awk '{a[NR]=$1} END {print (NR ? a[int((NR+1)/2)] : -1)}'; }

line() {
  local label=$1 key=$2 unit=$3 target=$4
  local big small
  big=$(median "$key" "$work/ten-years.figures")
  small=$(median "$key" "$work/default.figures")
  awk -v l="$label" -v a="$big" -v b="$small" -v u="$unit" -v t="$target" \
    'BEGIN { printf "  %-58s %9d %s   default document %9d %s   ratio %6.2f   target %s\n", l, a, u, b, u, (b > 0 ? a / b : 0), t }'
}

echo "the real window, ten-year document beside the default one (start: median of ${BENCH_RUNS:-3})"
line "start to the signed-in screen" start_ms ms "<= 2 x the default document's"
line "planning right after the start: card shown" card_first_ms ms "<= 300 ms"
# Right after a start the first save carries the whole text (the host holds
# none the page has named yet): its target stays that of a whole save.
line "planning right after the start: row committed" commit_first_ms ms "<= 2500 ms"
line "planning right after the start: longest stall" stall_first_ms ms "<= 200 ms"
line "planning once settled: card shown" card_ms ms "<= 300 ms"
line "planning once settled: row committed" commit_ms ms "<= 600 ms"
line "planning once settled: longest stall" stall_ms ms "<= 200 ms"
line "peak memory, all processes" peak_kb kB "<= 1.5 GB"

echo "a consultation once settled, ten-year document beside the default one"
line "from the card: visit at the head of the history" visit_card_shown_ms ms "<= 500 ms"
line "from the card: longest stall until then" visit_card_stall_ms ms "<= 200 ms"
line "from the card: longest stall of its save" visit_card_save_stall_ms ms "<= 200 ms"
line "from the card: row committed" visit_card_commit_ms ms "<= 1000 ms"
line "blank: visit at the head of the history" visit_blank_shown_ms ms "<= 500 ms"
line "blank: longest stall until then" visit_blank_stall_ms ms "<= 200 ms"
line "blank: longest stall of its save" visit_blank_save_stall_ms ms "<= 200 ms"
line "blank: row committed" visit_blank_commit_ms ms "<= 1000 ms"
line "peak memory, the host" peak_host_kb kB "(all processes <= 1.5 GB)"
line "peak memory, the web process" peak_web_kb kB "(all processes <= 1.5 GB)"
line "peak memory, the network process" peak_network_kb kB "(all processes <= 1.5 GB)"

echo "the long screens, ten-year document beside the default one (one start each; right after the start, the search typed at once)"
for screen in patients consultations stock suppliers orders follow_up; do
  case $screen in
    patients) name="patients" ;;
    consultations) name="consultation history" ;;
    stock) name="stock (cards and movements)" ;;
    suppliers) name="suppliers" ;;
    orders) name="purchase orders" ;;
    follow_up) name="follow-up" ;;
  esac
  line "$name, right after the start: records shown" "${screen}_shown_first_ms" ms "<= 500 ms"
  line "$name, right after the start: search answered" "${screen}_search_first_ms" ms "<= 300 ms after the last key"
  line "$name, right after the start: longest stall" "${screen}_stall_first_ms" ms "<= 200 ms"
  line "$name, once settled: records shown" "${screen}_shown_ms" ms "<= 500 ms"
  line "$name, once settled: longest stall" "${screen}_stall_ms" ms "<= 200 ms"
  line "$name, once settled: search answered" "${screen}_search_ms" ms "<= 300 ms after the last key"
  line "$name, once settled: search's longest stall" "${screen}_search_stall_ms" ms "<= 200 ms"
done
