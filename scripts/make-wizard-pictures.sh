#!/usr/bin/env bash
# Draws the setup wizard's pictures: splash (300x200), side picture of the welcome and
# finish pages (165x291), header mark (52x52) and the setup and uninstall icons.
# The results are committed; run again only to change the pictures.
#   scripts/make-wizard-pictures.sh
set -euo pipefail
out=$(cd "$(dirname "$0")/.." && pwd)/installer/resources/wizard
im=/usr/bin/convert   # by full path: an earlier convert on PATH may be a stand-in
mkdir -p "$out"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# Two overlapping panes: the product's mark.
panes() {  # size, offset of the back pane, pane size, output
  local s=$1 o=$2 p=$3
  "$im" -size "${s}x${s}" xc:none \
    -fill '#1f5fa8' -draw "roundrectangle $o,$o $((o + p)),$((o + p * 3 / 4)) 3,3" \
    -fill '#f0a020' -draw "roundrectangle $((s - o - p)),$((s - o - p * 3 / 4)) $((s - o)),$((s - o)) 3,3" \
    "$4"
}

# Splash: blue gradient with the mark and the product name in Latin letters.
panes 96 6 60 "$tmp/mark96.png"
"$im" -size 300x200 gradient:'#2a6fc0-#0d2f5c' "$tmp/mark96.png" -geometry +24+52 -composite \
  -fill white -font DejaVu-Sans-Bold -pointsize 30 -annotate +132+100 'panecast' \
  -font DejaVu-Sans -pointsize 13 -annotate +134+124 'Zelnor' \
  -type TrueColor BMP3:"$out/splash.bmp"

# Side picture of the welcome and finish pages.
panes 120 8 74 "$tmp/mark120.png"
"$im" -size 165x291 gradient:'#1f5fa8-#0b2446' "$tmp/mark120.png" -geometry +22+70 -composite \
  -fill '#ffffff40' -draw 'rectangle 0,280 165,291' \
  -type TrueColor BMP3:"$out/side.bmp"

# Header mark on the white band.
panes 52 4 30 "$tmp/mark52.png"
"$im" -size 52x52 xc:white "$tmp/mark52.png" -composite -type TrueColor BMP3:"$out/header.bmp"

# Icons: the mark for setup, the mark with a red minus for uninstall.
for size in 16 32 48; do
  panes "$size" 1 $((size * 3 / 5)) "$tmp/setup$size.png"
  w=$((size / 16 > 0 ? size / 16 : 1))
  "$im" "$tmp/setup$size.png" -fill '#c02020' -stroke white -strokewidth "$w" \
    -draw "rectangle $((size / 4)),$((size * 7 / 16)) $((size * 3 / 4)),$((size * 9 / 16))" \
    "$tmp/uninstall$size.png"
done
"$im" "$tmp/setup16.png" "$tmp/setup32.png" "$tmp/setup48.png" "$out/setup.ico"
"$im" "$tmp/uninstall16.png" "$tmp/uninstall32.png" "$tmp/uninstall48.png" "$out/uninstall.ico"
