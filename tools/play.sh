#!/usr/bin/env bash
# Builds the game and runs its main job headless: the scripted player plays the whole story from
# the consent screen through the ten levels to a vehicle purchase, one line per level.
#
#   tools/play.sh                 # a fresh data folder, removed afterwards
#   tools/play.sh --data DIR      # goes on from the progress saved in DIR (and keeps it)
#
# Other cafe-sim options (--seed N, --trace FILE, --settings FILE) are passed through.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/tools/build.sh"

args=("$@")
has_data=0
for a in "${args[@]}"; do
  [ "$a" = "--data" ] && has_data=1
done
if [ "$has_data" -eq 0 ]; then
  data="$(mktemp -d "${TMPDIR:-/tmp}/internet-cafe-play.XXXXXX")"
  trap 'rm -rf "$data"' EXIT
  args+=(--data "$data")
fi
"$root/build/apps/cafe-sim/cafe-sim" --content "$root/content" --autoplay "${args[@]}"
