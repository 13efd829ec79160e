#!/usr/bin/env bash
# Installs the Debian packages the build needs, and only those that are missing.
# Runs `apt-get update` once, and only when something has to be installed.
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config make
  libsdl2-dev libsdl2-mixer-dev timgm6mb-soundfont
  libepoxy-dev libgl-dev libegl-dev libgl1-mesa-dri
  libenet-dev libgsf-1-dev libqhull-dev
  libavformat-dev libavcodec-dev libswscale-dev libavutil-dev
  zlib1g-dev libdeflate-dev libgtk-3-dev libgtest-dev libgmock-dev libbenchmark-dev
  # A virtual display and a hand on it: running the game and rovanfix as a
  # person would, on a machine without a screen.
  xvfb xdotool x11-apps
  # The X server's core fonts: SDL's own message boxes draw their text with
  # them, and without them SDL shows no box at all.
  xfonts-base
  # Compiled objects shared between builds, and a quicker linker.
  ccache mold
)
# Extra packages for a target, e.g. `install-deps.sh clang libclang-rt-14-dev`.
packages+=("$@")

# One query for all of them (a query a package took most of a second on a
# busy machine, and every make target asks).
declare -A installed=()
while read -r name; do
  installed[$name]=1
done < <(dpkg-query -W -f='${Package} ${Status}\n' "${packages[@]}" 2>/dev/null |
           awk '/ ok installed$/ {print $1}' || true)
missing=()
for p in "${packages[@]}"; do
  if [ -z "${installed[$p]:-}" ]; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing missing packages: ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
"${sudo_cmd[@]}" apt-get update
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
