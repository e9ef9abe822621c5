#!/usr/bin/env bash
# Installs the Debian packages Korvel3D needs when any is missing and the
# decimal-comma locale its tests use, then configures and builds into build/
# (or the directory given as $1 with the CMake options that follow).
#   JOBS=N        build with N jobs (default: every core)
#   KV_TARGET=T   build only target T (and what it needs), e.g. korvel3d
#   KV_PACKAGES_ONLY=1  only the package check (one dpkg-query when nothing
#                 is missing)
# A build directory that is configured already is configured again only when
# CMake options are given (the build itself re-runs CMake when a CMakeLists
# file changed).
set -euo pipefail

PACKAGES=(
  build-essential cmake pkg-config python3
  tcl-dev tk-dev libtogl-dev
  libgl-dev libglu1-mesa-dev freeglut3-dev libgl1-mesa-dri
  libomniorb4-dev omniidl omniorb omniorb-nameserver
  libtiff-dev libjpeg-dev libgctp-dev libgdal-dev gdal-bin
  libsdl1.2-dev libsmpeg-dev libsdl-mixer1.2-dev tcl-snack
  libgtest-dev
  clang libclang-rt-14-dev
  xvfb xauth x11-apps x11-utils xdotool imagemagick
  libtiff-tools libjpeg-turbo-progs netpbm ffmpeg
  locales
)

# One query for the whole list; a package dpkg does not know is missing.
installed=" $(dpkg-query -W -f='${Package}:${Status}\n' "${PACKAGES[@]}" 2>/dev/null |
  sed -n 's/:install ok installed$//p' | tr '\n' ' ') "
missing=()
for p in "${PACKAGES[@]}"; do
  [[ $installed == *" $p "* ]] || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update -q
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# A locale with a decimal comma, so the tests can show that numbers in files
# and commands read the same whatever the user's locale.  locale-gen makes
# every locale named in /etc/locale.gen, so ours is named there and survives
# a later run of it.
comma_locale=de_DE.UTF-8
if ! locale -a 2>/dev/null | grep -ix 'de_DE\.utf-\?8' >/dev/null; then
  echo "Generating the locale $comma_locale"
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  if grep -q "^# *$comma_locale UTF-8" /etc/locale.gen 2>/dev/null; then
    $SUDO sed -i "s/^# *$comma_locale UTF-8/$comma_locale UTF-8/" /etc/locale.gen
  elif ! grep -q "^$comma_locale UTF-8" /etc/locale.gen 2>/dev/null; then
    echo "$comma_locale UTF-8" | $SUDO tee -a /etc/locale.gen >/dev/null
  fi
  $SUDO locale-gen >/dev/null
fi

[ "${KV_PACKAGES_ONLY:-0}" = 1 ] && exit 0

root=$(cd "$(dirname "$0")/.." && pwd)
builddir=${1:-$root/build}
shift || true
if [ ! -f "$builddir/CMakeCache.txt" ] || [ $# -gt 0 ]; then
  cmake -S "$root" -B "$builddir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
fi
cmake --build "$builddir" -j"${JOBS:-$(nproc)}" ${KV_TARGET:+--target "$KV_TARGET"}
