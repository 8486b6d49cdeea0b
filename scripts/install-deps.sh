#!/usr/bin/env bash
# Installs every Debian package the build, the program and the tests need.
# Safe to run again: when everything is there it only checks and returns.
set -euo pipefail

packages=(
  g++ cmake make pkg-config
  freeglut3-dev libglew-dev libglu1-mesa-dev libx11-dev libxtst-dev libxinerama-dev
  libfreetype-dev zlib1g-dev fonts-pc vgabios libgtest-dev
  xvfb xauth xdotool xclip x11-apps x11-utils libgl1-mesa-dri
  xdg-utils python3 openbox xserver-xephyr twm x11-xserver-utils
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
echo "installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
