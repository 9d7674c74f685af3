#!/usr/bin/env bash
# Names the scene files, fragments and templates that are not in the canonical layout and exits 1
# when any is not; with --fix it rewrites them (cafe-sim --format). Without files it takes every
# file under content/scenes and content/templates. The test run checks the same.
#   tools/check-format.sh [--fix] [FILE...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
sim=${CAFE_SIM:-$root/build/apps/cafe-sim/cafe-sim}
mode=--check-format
if [ "${1:-}" = "--fix" ]; then mode=--format; shift; fi
if [ "$#" -eq 0 ]; then
  mapfile -d '' files < <(find "$root/content/scenes" "$root/content/templates" -name '*.json' -type f -print0 | sort -z)
  set -- "${files[@]}"
fi
exec "$sim" "$mode" "$@"
