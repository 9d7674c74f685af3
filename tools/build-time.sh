#!/usr/bin/env bash
# Measures what a clean CI run costs: a fresh clone of the committed HEAD, no compiler cache,
# limited to a few cores, with every phase of tools/test.sh timed on its own (wall time and CPU
# time, user+sys, which load from other programs on the same cores disturbs less).
#
#   tools/build-time.sh [--cores LIST] [--web-deps DIR] [--keep DIR]
#
#   --cores LIST     the CPUs to run on (taskset list, default 0,1: a two-core machine)
#   --web-deps DIR   the web libraries' cache (default: the usual ~/.cache/cafe-web); an empty
#                    folder measures the web build's first run, as on a machine without the cache
#   --keep DIR       clone into DIR and keep it (default: a temporary folder, removed at the end)
#
# Prints one line per phase and a summary of the ninja logs in job-minutes by kind of target.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cores=0,1
web_deps="${CAFE_WEB_DEPS:-$HOME/.cache/cafe-web}"
dir=""
while (($#)); do
  case "$1" in
    --cores) cores="$2"; shift 2 ;;
    --web-deps) web_deps="$2"; shift 2 ;;
    --keep) dir="$2"; shift 2 ;;
    *) echo "usage: tools/build-time.sh [--cores LIST] [--web-deps DIR] [--keep DIR]"; exit 2 ;;
  esac
done
if [ -z "$dir" ]; then
  dir="$(mktemp -d /tmp/cafe-build-time.XXXXXX)"
  trap 'rm -rf "$dir"' EXIT
fi
[ ! -e "$dir/.git" ] || { echo "build-time: $dir already holds a checkout"; exit 2; }
git clone -q "$root" "$dir"
mkdir -p "$web_deps"
web_deps="$(cd "$web_deps" && pwd)"
export CCACHE_DISABLE=1 CAFE_WEB_DEPS="$web_deps"
report="$dir/build-time.txt"
printf '%-14s %9s %9s\n' phase "wall s" "cpu s" >"$report"

phase() {  # phase NAME COMMAND...: runs COMMAND on the chosen cores and times it
  local name="$1"
  shift
  local t="$dir/.time-$name"
  if ! (cd "$dir" && /usr/bin/time -f '%e %U %S' -o "$t" taskset -c "$cores" "$@" \
    >"$dir/.log-$name" 2>&1); then
    echo "build-time: phase $name failed, see $dir/.log-$name"
    tail -n 30 "$dir/.log-$name"
    exit 1
  fi
  read -r wall user sys <"$t"
  printf '%-14s %9.0f %9.0f\n' "$name" "$wall" "$(echo "$user + $sys" | bc)" >>"$report"
  tail -n 1 "$report"
}

phase deps bash tools/deps.sh
phase format bash tools/format.sh --check
phase native-build bash tools/build.sh -DCAFE_WERROR=ON
phase tests bash -c 'cd build && ctest --output-on-failure --parallel "$(nproc)" --timeout 600'
phase web-build env CAFE_WERROR=ON bash tools/web.sh
phase browser-test env CAFE_WERROR=ON bash tools/web.sh --test
awk 'NR > 1 { w += $2; c += $3 } END { printf "%-14s %9.0f %9.0f\n", "total", w, c }' \
  "$report" >>"$report"
tail -n 1 "$report"

# Job-minutes from the ninja logs: the sum of every step's time, by kind of target.
ninja_minutes() {  # ninja_minutes LOG
  awk -F'\t' '!/^#/ && !seen[$1 FS $2 FS $5]++ {
      kind = "libraries and apps"
      if ($4 ~ /^tests\//) kind = "test programs"
      else if ($4 ~ /^bench\//) kind = "benchmarks"
      m[kind] += ($2 - $1) / 60000
    } END { for (k in m) printf "  %-20s %6.1f job-min\n", k, m[k] }' "$1" | sort
}
{
  echo "native build (build/.ninja_log):"
  ninja_minutes "$dir/build/.ninja_log"
  echo "web build (build-web/.ninja_log):"
  awk -F'\t' '!/^#/ && !seen[$1 FS $2 FS $5]++ { m += ($2 - $1) / 60000 } END { printf "  %-20s %6.1f job-min\n", "page", m }' \
    "$dir/build-web/.ninja_log"
} | tee -a "$report"
echo "build-time: report in $report"
