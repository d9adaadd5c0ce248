#!/usr/bin/env bash
# Builds the Release bundle, installs it where Linux VST3 hosts look (~/.vst3), and
# renders a short demo (drum-like hits over a chord) through the installed bundle
# with our command-line host at a few settings.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build/release --target ORVALEN_VST3 orvalen-host

installed="$HOME/.vst3/ORVALEN.vst3"
mkdir -p "$HOME/.vst3"
rm -rf "$installed"
cp -R build/release/ORVALEN_artefacts/Release/VST3/ORVALEN.vst3 "$installed"

host=build/release/tools/host/orvalen-host
demo="$PWD/demo"
mkdir -p "$demo"

"$host" generate "$demo/input.wav" --seconds 8 --rate 48000 --channels 2

# name: amount frequency pinch
settings=(
    "subtle:0.25 0.33 0.0"
    "smeared:1.0 0.33 0.5"
    "laser:1.0 0.6 1.0"
    "low-swell:0.75 0.1 0.3"
)

for setting in "${settings[@]}"; do
    name=${setting%%:*}
    read -r amount frequency pinch <<< "${setting#*:}"
    "$host" render "$installed" "$demo/input.wav" "$demo/$name.wav" \
        --set amount="$amount" --set frequency="$frequency" --set pinch="$pinch"
done

echo
echo "Installed bundle: $installed"
echo "Demo input:       $demo/input.wav"
for setting in "${settings[@]}"; do
    echo "Rendered:         $demo/${setting%%:*}.wav"
done
