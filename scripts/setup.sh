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
  libgtest-dev libseccomp-dev
  clang libclang-rt-14-dev
  xvfb xauth x11-apps x11-utils xdotool imagemagick
  libtiff-tools libjpeg-turbo-progs netpbm ffmpeg netcdf-bin
  gmt
  locales
)

root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/lib.sh"
# Any command that fails where no message of ours says why still names
# itself: the set-up never stops silently.
trap 'kv_say "\"$BASH_COMMAND\" failed (exit $?)"' ERR

kv_install_packages "${PACKAGES[@]}" || exit 1

# A locale with a decimal comma, so the tests can show that numbers in files
# and commands read the same whatever the user's locale.  locale-gen makes
# every locale named in /etc/locale.gen, so ours is named there and survives
# a later run of it.
comma_locale=de_DE.UTF-8
if ! locale -a 2>/dev/null | grep -ix 'de_DE\.utf-\?8' >/dev/null; then
  echo "Generating the locale $comma_locale"
  kv_can_be_root || exit 1
  if grep -q "^# *$comma_locale UTF-8" /etc/locale.gen 2>/dev/null; then
    kv_as_root sed -i "s/^# *$comma_locale UTF-8/$comma_locale UTF-8/" /etc/locale.gen
  elif ! grep -q "^$comma_locale UTF-8" /etc/locale.gen 2>/dev/null; then
    echo "$comma_locale UTF-8" | kv_as_root tee -a /etc/locale.gen >/dev/null
  fi
  if ! kv_as_root locale-gen >/dev/null; then
    kv_say "locale-gen failed (its message is above): the tests need the locale $comma_locale"
    exit 1
  fi
fi

[ "${KV_PACKAGES_ONLY:-0}" = 1 ] && exit 0

builddir=${1:-$root/build}
shift || true
if [ ! -f "$builddir/CMakeCache.txt" ] || [ $# -gt 0 ]; then
  if ! cmake -S "$root" -B "$builddir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null; then
    kv_say "configuring the build in $builddir failed (CMake's message is above); a library" \
      "CMake could not find is a package missing from the list in scripts/setup.sh"
    exit 1
  fi
fi
if ! cmake --build "$builddir" -j"${JOBS:-$(nproc)}" ${KV_TARGET:+--target "$KV_TARGET"}; then
  kv_say "the build in $builddir failed (the compiler's messages are above)"
  exit 1
fi
