#!/usr/bin/env bash
# Builds the Release VST3 and LV2 bundles, installs them where Linux hosts look for a
# user's plug-ins (~/.vst3 and ~/.lv2) with the factory presets (inside the LV2 bundle,
# and in ~/.vst3/presets/Calvessa/ORVALEN for VST3 hosts), and renders a short demo
# (drum-like hits over a chord) through the installed bundles with our command-line
# host at a few factory presets.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build/release --target ORVALEN_VST3 ORVALEN_LV2 ORVALEN_Presets orvalen-host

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

vst3_presets="$HOME/.vst3/presets/Calvessa/ORVALEN"
replace_bundle "$staging/share/vst3/presets/Calvessa/ORVALEN" "$vst3_presets"

host=build/release/tools/host/orvalen-host
demo="$PWD/demo"
mkdir -p "$demo"

"$host" generate "$demo/input.wav" --seconds 8 --rate 48000 --channels 2

# Factory presets, by name; the VST3 renders read the installed .vstpreset files.
presets=("Mix Blur" "Kick Snap" "Laser Zap" "Slow Low Swell")

# Renders the demo input through a bundle at each preset, into demo/name<suffix>.wav.
render_settings() {
    local bundle=$1 suffix=$2
    for preset in "${presets[@]}"; do
        name=$(tr 'A-Z ' 'a-z-' <<< "$preset")
        if [ -z "$suffix" ]; then
            choice="$vst3_presets/$preset.vstpreset"
        else
            choice="$preset"
        fi
        "$host" render "$bundle" "$demo/input.wav" "$demo/$name$suffix.wav" --preset "$choice"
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
echo "Installed presets:     $vst3_presets"
echo "Demo input:            $demo/input.wav"
for file in "${rendered[@]}"; do
    echo "Rendered:              $file"
done
