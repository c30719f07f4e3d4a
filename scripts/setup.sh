#!/usr/bin/env bash
# Installs what building and testing Vorlix needs on Debian 12 (as root, or
# with sudo), then configures and builds into build/.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(cmake ninja-build g++ pkg-config qt6-base-dev qt6-svg-dev libgl-dev
          googletest libgtest-dev locales
          xvfb xauth xdotool imagemagick clang-14 libclang-rt-14-dev
          btrfs-progs xfsprogs)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
if ((${#missing[@]})); then
  $sudo apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y "${missing[@]}"
fi

# The locales that the tests pin (tests/CMakeLists.txt, and the sorted-list
# tests that start a child under Swedish and German settings). Qt compares
# through ICU and needs none of them, but the C library and the shells that
# the tests start do: without them each warns "setlocale: LC_COLLATE: cannot
# change locale" and runs in C, so the run would not be the one the tests name.
locales=(en_US.UTF-8 sv_SE.UTF-8 de_DE.UTF-8)
ungenerated=()
for l in "${locales[@]}"; do
  locale -a 2>/dev/null | grep -qix "${l%.UTF-8}.utf8" || ungenerated+=("$l")
done
if ((${#ungenerated[@]})); then
  for l in "${ungenerated[@]}"; do
    # Uncommented when /etc/locale.gen lists it, added when it does not.
    $sudo sed -i "s/^# *\($l UTF-8\)$/\1/" /etc/locale.gen
    grep -qx "$l UTF-8" /etc/locale.gen || echo "$l UTF-8" | $sudo tee -a /etc/locale.gen >/dev/null
  done
  $sudo locale-gen
fi

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build
