#!/usr/bin/env bash
# Pictures of every wizard page as Wine draws them, with window frames, into docs/wizard.
#   scripts/wizard-screenshots.sh [BUILD]     (after `make cross BUILD=...`)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$top/build}" && pwd)
out=$top/docs/wizard
shots=$(mktemp -d)
trap 'rm -rf "$shots"' EXIT
export WINEPREFIX=$build/wineprefix LC_ALL=zh_CN.UTF-8
# A Wine desktop draws the frames that a bare X server leaves out.
"$top/scripts/wine-session.sh" wine explorer /desktop=shot,1024x768 \
  "$build/win32/bin/wizard_tour.exe" "$(WINEPREFIX=$WINEPREFIX winepath -w "$shots")"
mkdir -p "$out"
for bmp in "$shots"/*.bmp; do
  /usr/bin/convert "$bmp" "$out/$(basename "${bmp%.bmp}").png"
done
ls "$out"
