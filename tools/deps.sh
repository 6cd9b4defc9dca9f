#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, only when some are missing.
set -euo pipefail
PACKAGES=(
  cmake ninja-build g++ ccache pkg-config mold
  qt6-base-dev qt6-serialport-dev qt6-image-formats-plugins libgl-dev
  qt6-multimedia-dev sox
  libfreetype-dev libfontconfig-dev libxml2-dev libxml2-utils nettle-dev libpng-dev
  libjpeg62-turbo-dev libtiff-dev libgif-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  python3 python3-pyftpdlib python3-fonttools python3-pil python3-cryptography curl
  unrtf xxd
  fonts-dejavu-core fonts-liberation2
  imagemagick xxd poppler-utils
  libjpeg-turbo-progs libtiff-tools netpbm
  xvfb xauth libxcb1-dev socat x11-utils openbox
  locales
  clang-tidy clang-format
  clang libclang-rt-dev
)
missing=()
for p in "${PACKAGES[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  SUDO=""
  [[ $(id -u) -eq 0 ]] || SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
