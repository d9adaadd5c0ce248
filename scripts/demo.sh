#!/usr/bin/env bash
# Builds the Release VST3 and LV2 bundles, installs them where Linux hosts look for a
# user's plug-ins (~/.vst3 and ~/.lv2), and renders a short demo (drum-like hits over
# a chord) through the installed bundles with our command-line host at a few settings.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build/release --target ORVALEN_VST3 ORVALEN_LV2 orvalen-host

# The build's install rules lay the bundles out (component "plugins"); the per-user
# folders then get a copy of each.
staging=$(mktemp -d)
trap 'rm -rf "$staging"' EXIT
cmake --install build/release --component plugins --prefix "$staging" > /dev/null

vst3_bundle="$HOME/.vst3/ORVALEN.vst3"
lv2_bundle="$HOME/.lv2/ORVALEN.lv2"

replace_bundle() {
    local from=$1 to=$2
    mkdir -p "$(dirname "$to")"
    rm -rf "$to"
    cp -R "$from" "$to"
}

replace_bundle "$staging/lib/vst3/ORVALEN.vst3" "$vst3_bundle"
replace_bundle "$staging/lib/lv2/ORVALEN.lv2" "$lv2_bundle"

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

# Renders the demo input through a bundle at each setting, into demo/NAME<suffix>.wav.
render_settings() {
    local bundle=$1 suffix=$2
    for setting in "${settings[@]}"; do
        name=${setting%%:*}
        read -r amount frequency pinch <<< "${setting#*:}"
        "$host" render "$bundle" "$demo/input.wav" "$demo/$name$suffix.wav" \
            --set amount="$amount" --set frequency="$frequency" --set pinch="$pinch"
        rendered+=("$demo/$name$suffix.wav")
    done
}

rendered=()

# --- Through the VST3 bundle --------------------------------------------------
render_settings "$vst3_bundle" ""

# --- Through the LV2 bundle: the same files, bit for bit -----------------------
render_settings "$lv2_bundle" "-lv2"

echo
echo "Installed VST3 bundle: $vst3_bundle"
echo "Installed LV2 bundle:  $lv2_bundle"
echo "Demo input:            $demo/input.wav"
for file in "${rendered[@]}"; do
    echo "Rendered:              $file"
done
