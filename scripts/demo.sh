#!/usr/bin/env bash
# The product's main job, run inside a Wine session (scripts/wine-session.sh): a presenter
# and an attendee of the reference client on one display, carried over loopback TCP, with
# a scripted scene on the presenter's screen (a window typed into and moved). Writes
# out/demo/.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$top/build}" && pwd)
out=$top/out/demo
mkdir -p "$out"
rm -f "$out"/*.png "$out"/*.bmp "$out"/*.log
cd "$build/win32/bin"
port=$((5800 + RANDOM % 1000))

echo "== library"
wine panecast_client.exe info | tee "$out/info.log"

echo "== scene: a window typed into and moved on the presenter's screen"
wine demo_scene.exe 30 >/dev/null 2>&1 &
scene=$!
sleep 2

echo "== presenter on 127.0.0.1:$port, attendee window on the right"
wine panecast_client.exe present --port "$port" --rate 10 --pieces \
  >"$out/presenter.log" 2>&1 &
presenter=$!
sleep 2
dump=$(winepath -w "$out/attendee.bmp")
wine panecast_client.exe attend --port "$port" --id demo --window 512,0,512,400 --frames 60 \
  --dump "$dump" >"$out/attendee.log" 2>&1 &
attendee=$!
sleep 4
import -window root "$out/desktop.png" 2>/dev/null || true
wait "$attendee" || echo "attendee ended with code $?"
# The presenter serves until it is stopped; the session's end stops the rest.
kill "$presenter" "$scene" 2>/dev/null || true
[ -f "$out/attendee.bmp" ] && /usr/bin/convert "$out/attendee.bmp" "$out/attendee.png" && rm -f "$out/attendee.bmp"

echo "== report"
{
  echo "presenter: $(tr -d '\r' <"$out/presenter.log" | tr '\n' ';')"
  echo "attendee:  $(tr -d '\r' <"$out/attendee.log" | tr '\n' ';')"
  echo "screenshots: out/demo/desktop.png (the whole display), out/demo/attendee.png (what the attendee's window shows)"
} | tee "$out/report.txt"
