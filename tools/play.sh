#!/usr/bin/env bash
# Builds the game and runs its main job.
#
# Where a display exists, the game opens in its window (progress kept in the usual data folder,
# or in --data DIR). Elsewhere the scripted player plays the whole story offscreen, from the
# consent screen through the ten levels to a vehicle purchase, one line per level, and a picture
# of each level's start and complete screen is written to build/pictures (PICTURES=DIR elsewhere).
# Where no window can open at all, the headless runner cafe-sim plays the same story.
#
#   tools/play.sh                 # autoplay: a fresh data folder, removed afterwards
#   tools/play.sh --data DIR      # goes on from the progress saved in DIR (and keeps it)
#   CAFE_AUTOPLAY=1 tools/play.sh # autoplay even where a display exists
#
# Other options (--seed N, --trace FILE, --settings FILE) are passed through.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/tools/build.sh"
cafe="$root/build/apps/cafe/cafe"
sim="$root/build/apps/cafe-sim/cafe-sim"

args=("$@")
has_data=0
for a in "${args[@]}"; do
  [ "$a" = "--data" ] && has_data=1
done

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -z "${CAFE_AUTOPLAY:-}" ] && [ -x "$cafe" ]; then
  set +e
  "$cafe" --content "$root/content" "${args[@]}"
  rc=$?
  set -e
  [ "$rc" -ne 3 ] && exit "$rc"
  echo "play: the window cannot open here; the scripted player plays the story instead"
fi

if [ "$has_data" -eq 0 ]; then
  data="$(mktemp -d "${TMPDIR:-/tmp}/internet-cafe-play.XXXXXX")"
  trap 'rm -rf "$data"' EXIT
  args+=(--data "$data")
fi

if [ -x "$cafe" ]; then
  pictures="${PICTURES:-$root/build/pictures}"
  rm -rf "$pictures"
  set +e
  SDL_VIDEODRIVER=offscreen "$cafe" --content "$root/content" --autoplay --screenshots "$pictures" \
    "${args[@]}"
  rc=$?
  set -e
  [ "$rc" -ne 3 ] && exit "$rc"
  echo "play: no offscreen window either; the headless runner plays the story"
fi
exec "$sim" --content "$root/content" --autoplay "${args[@]}"
