#!/usr/bin/env bash
# Makes Debian's Boost headers (header-only Asio and Beast, from libboost-dev) reachable
# by the Windows cross build:
#   link-boost-headers.sh [PREFIX]
# PREFIX/include then holds one entry, a link to /usr/include/boost. The cross compiler
# cannot be given /usr/include itself: that folder also holds the host's C library
# headers, which would be found before mingw-w64's own.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
prefix=${1:-$top/build/deps/boost-headers}
[ -f "$prefix/include/boost/version.hpp" ] && exit 0
if [ ! -f /usr/include/boost/version.hpp ]; then
  echo "no Boost headers in /usr/include/boost: install libboost-dev" >&2
  exit 1
fi
mkdir -p "$prefix/include"
ln -sfn /usr/include/boost "$prefix/include/boost"
echo "Boost headers for the cross build in $prefix"
