#!/usr/bin/env bash
# The product's main job, run inside a Wine session (scripts/wine-session.sh).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$top/build}" && pwd)
cd "$build/win32/bin"
echo "== reference client, under Wine on display $DISPLAY"
wine panecast_client.exe info
