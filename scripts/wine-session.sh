#!/usr/bin/env bash
# Runs a command inside one Wine session: a project-local 32-bit prefix under the
# build folder, one Xvfb screen and one persistent wineserver for the whole command,
# both torn down afterwards by PID.
#   scripts/wine-session.sh [--display-from-env] COMMAND...
# With --display-from-env and DISPLAY set, the command uses that display instead of Xvfb.
# PANECAST_SESSION_KEEPER names a Windows program that holds the desktop for the session.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)

use_env_display=0
if [ "${1:-}" = "--display-from-env" ]; then use_env_display=1; shift; fi

export WINEPREFIX=${WINEPREFIX:-$top/build/wineprefix}
export WINEARCH=win32
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree=d;mshtml=d"

pids=()
cleanup() {
  # Stop only what this session started, the X server last: its clients would report
  # the broken connection.
  WINEPREFIX=$WINEPREFIX wineserver -k >/dev/null 2>&1 || true
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null || true; done
  for p in "${pids[@]}"; do wait "$p" 2>/dev/null || true; done
}
trap cleanup EXIT

if [ $use_env_display -eq 0 ] || [ -z "${DISPLAY:-}" ]; then
  fdfile=$(mktemp)
  Xvfb -displayfd 3 -screen 0 ${PANECAST_SCREEN:-1024x768x24} -nolisten tcp 3>"$fdfile" >/dev/null 2>&1 &
  pids+=($!)
  for _ in $(seq 100); do [ -s "$fdfile" ] && break; sleep 0.05; done
  [ -s "$fdfile" ] || { echo "Xvfb did not start" >&2; exit 1; }
  export DISPLAY=:$(head -n1 "$fdfile")
  rm -f "$fdfile"
  # Without a window manager, Wine waits 2 s for one whenever it hides a window that was
  # ever active; this keeps the window state one would keep (see the script).
  ready=$(mktemp -u /tmp/panecast-x-states.XXXXXX)
  python3 "$top/scripts/x-window-states.py" "$ready" &
  pids+=($!)
  for _ in $(seq 100); do [ -e "$ready" ] && break; sleep 0.05; done
  [ -e "$ready" ] || { echo "x-window-states.py did not start" >&2; exit 1; }
  rm -f "$ready"
fi

if [ ! -f "$WINEPREFIX/.panecast-ready" ]; then
  # A new prefix is made under a server of its own that ends with it: the services a first
  # boot leaves behind would otherwise run beside the session's own and slow every program.
  echo "creating Wine prefix $WINEPREFIX" >&2
  mkdir -p "$WINEPREFIX"
  wineboot -i >/dev/null 2>&1 </dev/null
  wineserver -w
  touch "$WINEPREFIX/.panecast-ready"
fi

# The prefix's settings, applied once per prefix and again whenever this list changes.
settings_version=4
if [ "$(cat "$WINEPREFIX/.panecast-settings" 2>/dev/null)" != "$settings_version" ]; then
  # Message boxes and dialogs use SimSun; map it to an installed CJK font.
  wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v SimSun /d 'WenQuanYi Micro Hei' /f >/dev/null 2>&1
  wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v '宋体' /d 'WenQuanYi Micro Hei' /f >/dev/null 2>&1
  # Every program's windows are managed, as Wine's default has them: unmanaged windows of
  # different programs do not keep Windows' order and focus rules on the screen (a window
  # one program raises covers another's topmost one). Earlier prefixes left some programs
  # unmanaged.
  wine reg delete 'HKCU\Software\Wine\X11 Driver' /v Managed /f >/dev/null 2>&1 || true
  wine reg delete 'HKCU\Software\Wine\AppDefaults' /f >/dev/null 2>&1 || true
  wineserver -w
  echo "$settings_version" >"$WINEPREFIX/.panecast-settings"
fi

wineserver -f -p >/dev/null 2>&1 &
pids+=($!)
# Start Wine's services now, detached from our output: a service started by the first
# test would inherit ctest's pipe and keep it open.
wineboot >/dev/null 2>&1 </dev/null

# Hold the desktop for the whole session (see tools/session_keeper), when the caller names
# the program that does it.
if [ -n "${PANECAST_SESSION_KEEPER:-}" ] && [ -f "$PANECAST_SESSION_KEEPER" ]; then
  ready=$(mktemp -u /tmp/panecast-keeper.XXXXXX)
  wine "$PANECAST_SESSION_KEEPER" "Z:${ready//\//\\}" </dev/null >/dev/null 2>&1 &
  pids+=($!)
  # The desktop must exist before the command's first program, or that program starts it
  # with the command's output handles.
  for _ in $(seq 300); do [ -e "$ready" ] && break; sleep 0.05; done
  [ -e "$ready" ] || echo "the session keeper did not start; going on without it" >&2
  rm -f "$ready"
fi

set +e
"$@"
rc=$?
set -e
exit $rc
