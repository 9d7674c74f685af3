#!/usr/bin/env bash
# Formats the project's C++ files with clang-format and the root's .clang-format.
#   tools/format.sh            formats every tracked C++ file in place
#   tools/format.sh FILE...    formats these files in place
#   tools/format.sh --check    changes nothing: lists the files that differ and fails (tools/test.sh)
# Versions of clang-format lay code out differently, so this takes Debian 12's clang-format
# package (version 14) only; tools/deps.sh installs it.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
wanted=14
found=$(clang-format --version 2>/dev/null | sed -nE 's/.*version ([0-9]+)\..*/\1/p' || true)
if [ "$found" != "$wanted" ]; then
  echo "format: needs clang-format $wanted (Debian 12's clang-format package), found ${found:-none}" >&2
  exit 2
fi

mode="format"
if [ "${1:-}" = "--check" ]; then mode="check"; shift; fi
if (($#)); then
  files=("$@")
else
  # Tracked files only: build trees and files made by others stay out.
  if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    mapfile -t files < <(git ls-files -- '*.cpp' '*.hpp' '*.h' ':!:third_party/**')
  else
    mapfile -t files < <(find apps bench fuzz game platform tests tools -name '*.[ch]pp' -o -name '*.h')
  fi
fi

if [ "$mode" = "format" ]; then
  printf '%s\0' "${files[@]}" | xargs -0 -P "$(nproc)" -n 16 clang-format -i
  exit 0
fi
# One short line per differing file: lines that short reach the pipe whole from parallel checks.
differing=$(printf '%s\0' "${files[@]}" | xargs -0 -P "$(nproc)" -n 16 sh -c \
  'for f; do clang-format "$f" | cmp -s - "$f" || echo "$f"; done' check | sort)
if [ -n "$differing" ]; then
  echo "format: these files are not in the project's layout (run tools/format.sh FILE... or clang-format -i FILE...):"
  printf '  %s\n' $differing
  exit 1
fi
echo "format: ${#files[@]} C++ files in the project's layout"
