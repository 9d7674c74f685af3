#!/usr/bin/env bash
# Writes the button-binding tables of docs/scenes.md from the scenes themselves
# (cafe-sim --audit --bindings), between the two marker lines, leaving the rest of the file as
# it is. Run it after changing a button's bindings; a test fails while the docs disagree.
#   tools/scene-docs.sh [path/to/cafe-sim]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
sim=${1:-${CAFE_SIM:-$root/build/apps/cafe-sim/cafe-sim}}
doc=$root/docs/scenes.md
tables=$(mktemp)
trap 'rm -f "$tables" "$doc.new"' EXIT
"$sim" --audit --bindings --content "$root/content" >"$tables"
begin=$(grep -c '^<!-- button bindings:' "$doc" || true)
end=$(grep -c '^<!-- end of button bindings -->' "$doc" || true)
if [ "$begin" != 1 ] || [ "$end" != 1 ]; then
  echo "scene-docs: $doc needs exactly one pair of button-binding marker lines" >&2
  exit 1
fi
awk -v tables="$tables" '
  /^<!-- button bindings:/ { print; while ((getline line < tables) > 0) print line; skipping = 1; next }
  /^<!-- end of button bindings -->/ { skipping = 0 }
  !skipping { print }
' "$doc" >"$doc.new"
mv "$doc.new" "$doc"
echo "scene-docs: the button-binding tables of $doc are up to date"
