#!/usr/bin/env bash
# The product's main job, run inside a Wine session (scripts/wine-session.sh):
#  1. builds the setup program carrying the product and installs it silently;
#  2. starts the installed client as presenter and as attendee on one display, over
#     loopback TCP, with a scripted scene: a window typed into and dragged, then shared
#     alone (application sharing), then clicked and typed into by the attendee through
#     remote control; beside them the relay joins the presenter and a browser attendee
#     (headless Chromium) watches the web page it serves;
#  3. writes out/demo/: the presenter's screen and the attendee's window side by side,
#     the browser's canvas, the logs and a report;
#  4. uninstalls the product.
# Scene timings are the script's own; nothing here is a test.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$top/build}" && pwd)
bin=$build/win32/bin
out=$top/out/demo
work=$out/work
rm -rf "$out"
mkdir -p "$work"
scene_rect=30,60,420,220  # where the scene window rests; the picture check looks there
port=$((5800 + RANDOM % 1000))

echo "== 1. the setup program, installed silently"
staging=$work/product
mkdir -p "$staging/annotate"
cp "$bin/panecast_client.exe" "$bin/panecast.dll" "$staging/"
cp "$top"/resources/annotate/* "$staging/annotate/"
"$build/native/bin/package_builder" "$bin/installer.exe" "$top/resources/package/product.txt" \
  "$staging" "$out/panecast-setup.exe"
install_dir='C:\Program Files\Zelnor\panecast'
# The setup program's texts are Chinese in code page 936, the ANSI code page of this locale.
export LC_ALL=zh_CN.UTF-8
wine "$bin/setup_driver.exe" "$(winepath -w "$out/panecast-setup.exe")" "$install_dir" |
  tee "$out/install.log"
installed=$(winepath -u "$install_dir")
ls "$installed"

echo "== 2. presenter and attendee of the installed client, with the scene"
wine "$bin/demo_scene.exe" background >/dev/null 2>&1 &
background=$!
# The scene tells on its output when it was clicked and what it was given to type.
wine "$bin/demo_scene.exe" scene "$(winepath -w "$work/scene.pid")" "$scene_rect" \
  >"$work/scene.log" 2>&1 &
scene=$!
for _ in $(seq 100); do [ -s "$work/scene.pid" ] && break; sleep 0.1; done
scene_pid=$(tr -d '\r\n' <"$work/scene.pid")

# Each client takes commands on its standard input, fed here through a pipe.
mkfifo "$work/presenter.in" "$work/attendee.in"
cd "$installed"  # the clients find their annotate\ files in their working folder
wine ./panecast_client.exe present --port "$port" --rate 10 --depth 32 --pieces --grant demo \
  <"$work/presenter.in" >"$out/presenter.log" 2>&1 &
presenter=$!
exec 3>"$work/presenter.in"
for _ in $(seq 100); do grep -qa 'presenting on' "$out/presenter.log" && break; sleep 0.1; done
# The browser attendee: the native relay joins the presenter over loopback and serves the
# page; the script takes the canvas when told on its standard input.
mkfifo "$work/browser.in"
node "$top/scripts/demo-browser.js" "$build/native/bin/panecast_relay" "$build/wasm/site" \
  "$port" "$out" <"$work/browser.in" >"$out/browser.log" 2>&1 &
browser=$!
exec 5>"$work/browser.in"
wine ./panecast_client.exe attend --port "$port" --id demo --window 512,0,512,420 \
  --dump "$(winepath -w "$work/attendee.bmp")" <"$work/attendee.in" >"$out/attendee.log" 2>&1 &
attendee=$!
exec 4>"$work/attendee.in"
cd "$top"

sleep 9
echo "share $scene_pid" >&3      # application sharing: only the scene's windows
sleep 3
echo "click 100 240" >&4         # the attendee clicks the scene's button from afar
sleep 1
echo "type panecast" >&4         # and types into the scene, now the foreground window
sleep 2
import -window root "$work/presenter.png"
(echo picture >&5) 2>/dev/null || true  # a subshell: it alone dies if the script has ended
exec 5>&-
echo quit >&4
wait "$attendee" || echo "attendee ended with code $?"
echo quit >&3
wait "$presenter" || echo "presenter ended with code $?"
exec 3>&- 4>&-
browser_failed=
wait "$browser" || browser_failed="the browser attendee failed (code $?; out/demo/browser.log)"

echo "== 3. pictures and report"
convert "$work/attendee.bmp" "$work/attendee.png"
# Side by side: the presenter's whole screen, then what the attendee's window shows.
convert "$work/presenter.png" "$work/attendee.png" -background '#303030' -gravity north \
  +append "$out/side-by-side.png"
# The scene window rests at the same place of the shared screen and of the attendee's
# window (which shows the screen from its top-left corner), so the two crops must match.
IFS=, read -r sx sy sw sh <<<"$scene_rect"
crop="${sw}x${sh}+${sx}+${sy}"
convert "$work/presenter.png" -crop "$crop" +repage "$work/presenter-scene.png"
convert "$work/attendee.png" -crop "$crop" +repage "$work/attendee-scene.png"
differing=$(compare -metric AE "$work/presenter-scene.png" "$work/attendee-scene.png" null: 2>&1 || true)
# The browser's canvas holds the shared screen from its top-left corner too.
if [ -s "$out/browser.png" ]; then
  convert "$out/browser.png" -crop "$crop" +repage "$work/browser-scene.png"
  browser_differing="$(compare -metric AE "$work/presenter-scene.png" "$work/browser-scene.png" null: 2>&1 || true) differing pixels"
else
  browser_differing="no picture"
  browser_failed=${browser_failed:-"the browser attendee took no picture"}
fi
# The button (10,150 in the scene's client area, inside a one-pixel border) turns green
# when the click reaches it.
button=$(convert "$work/presenter.png" -format "%[hex:p{$((sx + 15)),$((sy + 155))}]" info:)
[ "$button" = 28AA46 ] && clicked="reached the scene's button (it turned green)" ||
  clicked="did not reach the scene's button (colour $button)"
{
  echo "installed:  $(tail -n1 "$out/install.log")"
  echo "presenter:  $(grep -a 'presented' "$out/presenter.log" | tr -d '\r')"
  echo "attendee:   $(grep -a 'received' "$out/attendee.log" | tr -d '\r')"
  echo "sharing:    $(grep -a 'sharing' "$out/presenter.log" | tr -d '\r' | tr '\n' ';')"
  echo "remote click: the attendee's click $clicked"
  echo "remote typing: the scene was given '$(grep -a 'typed: ' "$work/scene.log" | tail -n1 | tr -d '\r' | cut -d' ' -f2-)'"
  echo "browser:    $(grep -a 'share messages drawn' "$out/browser.log" | cut -d' ' -f2-)"
  echo "scene window, presenter's screen vs attendee's window ($crop): $differing differing pixels"
  echo "scene window, presenter's screen vs browser's canvas ($crop): $browser_differing"
  echo "pictures:   out/demo/side-by-side.png (left: the presenter's screen; right: the attendee's window)"
  echo "            out/demo/browser.png (the browser's canvas), out/demo/browser-page.png (its window)"
} | tee "$out/report.txt"

echo "== 4. uninstall"
# The remote-control hooks put panecast.dll into every program that took input meanwhile,
# as on Windows; the scene's programs end first, or the uninstaller finds it in use.
kill "$scene" "$background" 2>/dev/null || true
wait "$scene" "$background" 2>/dev/null || true
# Into a file, not a pipe: a program the uninstaller leaves behind would hold a pipe open.
wine "$bin/setup_driver.exe" --uninstall "$install_dir" >"$out/uninstall.log" 2>&1 || true
cat "$out/uninstall.log"
if [ -e "$installed" ]; then echo "still there: $installed"; else echo "removed: $installed"; fi
if [ -n "$browser_failed" ]; then
  echo "$browser_failed" >&2
  exit 1
fi
