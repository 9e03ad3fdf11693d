#!/usr/bin/env bash
# Checks panecast.dll's image with objdump, independently of Wine: exactly the 22
# exports by plain name, only system DLLs imported, and a shared "panecast" section.
set -euo pipefail
dll=$1
objdump=${OBJDUMP:-i686-w64-mingw32-objdump}
fail=0

expected="CaptureDesktop CloseAnnotate DestroyAttendee DestroyPresent DispatchRCCommand
GetFrameSeq GetPresentTime GetRemoteControlStatus InitializeAttendee InitializePresent
IsKeyFrame RetrieveSmallPacket SetAttendeeUserID SetBitDepth SetCaptureProcess SetDisplayWnd
SetDrawAllPacketOnce SetKeyInterval SetRemoteControlStatus SetRetrieveRCCProc ShowAnnotate
ShowDesktop"
actual=$("$objdump" -p "$dll" | sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' \
  | sed -n 's/^\s*\[ *[0-9]*\] //p' | sort | tr '\n' ' ')
want=$(echo $expected | tr ' ' '\n' | sort | tr '\n' ' ')
if [ "$actual" != "$want" ]; then
  echo "exports differ:"; echo " got:  $actual"; echo " want: $want"; fail=1
fi

system_dlls='^(kernel32|user32|gdi32|msvcrt|advapi32|shell32|ole32|oleaut32|comctl32|comdlg32|version|shlwapi|uuid|winmm)\.dll$'
for name in $("$objdump" -p "$dll" | sed -n 's/^\s*DLL Name: //p'); do
  if ! echo "$name" | tr 'A-Z' 'a-z' | grep -Eq "$system_dlls"; then
    echo "imports a non-system DLL: $name"; fail=1
  fi
done

flags=$("$objdump" -h "$dll" | grep -A1 ' panecast ' | tail -n1)
case "$flags" in
  *SHARED*) ;;
  *) echo "section panecast is not shared: $flags"; fail=1 ;;
esac
size=$("$objdump" -h "$dll" | awk '$2 == "panecast" {print $3}')
[ "$((16#$size))" -ge 32 ] || { echo "section panecast holds $size bytes, not 8 words"; fail=1; }

[ $fail -eq 0 ] && echo "panecast.dll image: 22 exports, system imports only, shared section"
exit $fail
