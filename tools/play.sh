#!/usr/bin/env bash
# Builds the game and runs its main job headless.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/tools/build.sh"
exec "$root/build/apps/cafe-sim/cafe-sim" --content "$root/content" --demo "$@"
