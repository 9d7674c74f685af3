#!/usr/bin/env bash
# Names the scene files, fragments and templates that are not in the canonical layout
# (cafe-sim --format rewrites them); exits 1 when any is not. Without arguments it checks every
# file under content/scenes and content/templates.
#   tools/check-format.sh [FILE...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
sim=${CAFE_SIM:-$root/build/apps/cafe-sim/cafe-sim}
if [ "$#" -eq 0 ]; then
  mapfile -d '' files < <(find "$root/content/scenes" "$root/content/templates" -name '*.json' -type f -print0 | sort -z)
  set -- "${files[@]}"
fi
exec "$sim" --check-format "$@"
