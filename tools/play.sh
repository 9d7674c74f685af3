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
#
# For the demo, the sample cross-promotion feed (tools/feed-server, content/feed-sample) answers
# on the shipped feed address, 127.0.0.1:8080, so the lobby shows its icons; where that port is
# taken, on a free port named in a settings override. It stops when the game does. With your own
# --settings FILE no feed server is started.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/tools/build.sh"
cafe="$root/build/apps/cafe/cafe"
sim="$root/build/apps/cafe-sim/cafe-sim"
feed_server="$root/build/tools/feed-server/feed-server"

args=("$@")
has_data=0
has_settings=0
for a in "${args[@]}"; do
  [ "$a" = "--data" ] && has_data=1
  [ "$a" = "--settings" ] && has_settings=1
done

scratch="$(mktemp -d "${TMPDIR:-/tmp}/internet-cafe-play.XXXXXX")"
feed_pid=""
cleanup() {
  [ -n "$feed_pid" ] && kill "$feed_pid" 2>/dev/null && wait "$feed_pid" 2>/dev/null
  rm -rf "$scratch"
}
trap cleanup EXIT

# Starts the feed server on port $1; true once it prints its address (into $scratch/feed-url).
start_feed_server() {
  "$feed_server" --port "$1" >"$scratch/feed-url" 2>/dev/null &
  feed_pid=$!
  for _ in $(seq 50); do
    [ -s "$scratch/feed-url" ] && return 0
    kill -0 "$feed_pid" 2>/dev/null || break
    sleep 0.1
  done
  kill "$feed_pid" 2>/dev/null || true
  feed_pid=""
  return 1
}
if [ "$has_settings" -eq 0 ] && [ -x "$feed_server" ]; then
  if start_feed_server 8080; then
    echo "play: the sample feed answers on $(head -n 1 "$scratch/feed-url")"
  elif start_feed_server 0; then
    url="$(head -n 1 "$scratch/feed-url")"
    printf '{"fetchURL": "%s"}\n' "$url" >"$scratch/settings.json"
    args+=(--settings "$scratch/settings.json")
    echo "play: port 8080 is taken; the sample feed answers on $url"
  fi
fi

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -z "${CAFE_AUTOPLAY:-}" ] && [ -x "$cafe" ]; then
  set +e
  "$cafe" --content "$root/content" "${args[@]}"
  rc=$?
  set -e
  [ "$rc" -ne 3 ] && exit "$rc"
  echo "play: the window cannot open here; the scripted player plays the story instead"
fi

if [ "$has_data" -eq 0 ]; then
  mkdir -p "$scratch/data"
  args+=(--data "$scratch/data")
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
"$sim" --content "$root/content" --autoplay "${args[@]}"
