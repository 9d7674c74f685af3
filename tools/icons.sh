#!/usr/bin/env bash
# Rasterises the interface's icons from Debian's bootstrap-icons (MIT) into content/pictures/ as
# small white PNGs (the scenes tint them). Run it again after changing the list; the PNGs are
# committed, so neither the build nor the web page needs librsvg.
#   tools/icons.sh        (needs: apt-get install bootstrap-icons librsvg2-bin)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
svg=/usr/share/bootstrap-icons/svg
out="$root/content/pictures"
size=96
icons=(gear-fill star-fill controller shield-lock-fill globe2 box-arrow-right play-fill bicycle x-lg
  volume-up-fill volume-mute-fill phone-vibrate-fill phone music-note-beamed music-note lock-fill
  play-btn-fill chevron-left chevron-right check-lg arrow-left cart-fill coin unlock-fill house-fill
  key-fill trophy-fill hand-thumbs-up-fill hourglass-split badge-ad-fill info-circle-fill
  pause-fill hand-index-thumb-fill lightning-charge-fill)
command -v rsvg-convert >/dev/null || { echo "icons: needs rsvg-convert (librsvg2-bin)"; exit 1; }
mkdir -p "$out"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
for name in "${icons[@]}"; do
  [ -f "$svg/$name.svg" ] || { echo "icons: $svg/$name.svg is missing"; exit 1; }
  # White, so that a sprite's pictureColor gives the icon its colour.
  sed 's/currentColor/#ffffff/g' "$svg/$name.svg" > "$tmp/$name.svg"
  rsvg-convert -w "$size" -h "$size" -o "$out/icon-$name.png" "$tmp/$name.svg"
done
echo "icons: ${#icons[@]} pictures in $out"
