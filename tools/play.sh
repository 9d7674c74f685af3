#!/usr/bin/env bash
# Builds the game and runs its main job headless: cafe-sim from "MainMenu" with its built-in
# demo script, on a fresh data folder so every run starts as a new installation.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/tools/build.sh"
data="$(mktemp -d "${TMPDIR:-/tmp}/cafe-play.XXXXXX")"
trap 'rm -rf "$data"' EXIT
"$root/build/apps/cafe-sim/cafe-sim" --content "$root/content" --data "$data" --demo "$@"
