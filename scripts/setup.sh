#!/usr/bin/env bash
# Installs the Debian packages Korvel3D needs when any is missing, then
# configures and builds into build/ (or the directory given as $1 with the
# CMake options that follow).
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
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update -q
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

root=$(cd "$(dirname "$0")/.." && pwd)
builddir=${1:-$root/build}
shift || true
cmake -S "$root" -B "$builddir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
cmake --build "$builddir" -j"$(nproc)"
