# Unpacks one of Debian's source packages, for the libraries the project builds itself
# for targets Debian has no binary package for. Sourced by the build scripts:
#   unpack_source_package NAME WORK   leaves the unpacked source in WORK/src
unpack_source_package() {
  local name=$1 work=$2 sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  # Source entries derived from the machine's own binary entries.
  local src_list=/etc/apt/sources.list.d/panecast-deb-src.sources
  if [ ! -f "$src_list" ]; then
    sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources | $sudo tee "$src_list" >/dev/null
    $sudo apt-get update -qq
  fi
  rm -rf "$work"
  mkdir -p "$work"
  # The newest version first; a mirror may lack it (a security update's source), so
  # the versions before it are tried in turn.
  local version fetched=""
  for version in $(apt-cache showsrc "$name" | sed -n 's/^Version: //p' | sort -u | sort -rV); do
    if (cd "$work" && apt-get source -qq --download-only "$name=$version" >/dev/null 2>&1); then
      fetched=$version
      break
    fi
    rm -f "$work"/*
  done
  if [ -z "$fetched" ]; then
    echo "cannot fetch the source package $name" >&2
    return 1
  fi
  (cd "$work" && dpkg-source -x --skip-patches ./*.dsc src >/dev/null)
}
