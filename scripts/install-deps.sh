#!/usr/bin/env bash
# Installs what building, running and testing ORVALEN needs on Debian 12.
# Idempotent: installs only what is missing. Runs apt-get as root (or through sudo).
set -euo pipefail

packages=(
    cmake ninja-build g++ pkg-config     # the toolchain (cmake alone brings no build program)
    juce-modules-source                  # JUCE 7 and its VST3 SDK copy
    libflac-dev                          # FLAC for orvalen-host (JUCE links the system's libFLAC)
    libgtest-dev libbenchmark-dev        # tests and benchmarks
    xvfb xauth                           # a headless X server for the editor tests
    libxtst-dev                          # XTEST: orvalen-host's mouse drags in the editor tests
    imagemagick                          # window captures and image checks
    sox                                  # the README's drum-hit spectrograms
    fonts-dejavu-core                    # a sans-serif font for the editor's text
    lv2-dev sordi lilv-utils             # the LV2 schemas, their checker, and lv2info
    dpkg-dev file binutils               # the Debian package: dependencies read from the binaries
    lintian                              # Debian's package checker
)

missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done

if ((${#missing[@]} > 0)); then
    as_root=()
    [ "$(id -u)" -eq 0 ] || as_root=(sudo)
    echo "Installing: ${missing[*]}"
    "${as_root[@]}" apt-get update
    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
fi
