#!/usr/bin/env bash
# Installs the Debian 12 packages the build and the tests need, if any is missing, together with any
# further packages named as arguments (a script that needs one more tool asks for it so).
set -euo pipefail

packages=(
    cmake ninja-build g++ pkg-config patch ccache
    clang libclang-rt-14-dev llvm
    juce-modules-source libexpat1-dev libasound2-dev libjack-jackd2-dev libx11-dev libflac-dev libvorbis-dev
    libgtest-dev libbenchmark-dev
    xvfb xauth fonts-dejavu-core x11-utils openbox imagemagick lilv-utils liblilv-dev desktop-file-utils
    dpkg-dev help2man lintian flac vorbis-tools
    python3-dev pybind11-dev python3-numpy python3-distributed python3-pytest hyperfine
    ardour
    "$@"
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
