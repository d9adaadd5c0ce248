#!/usr/bin/env bash
# Draws the README's preset pictures from the Release build: the group delay of three
# factory presets (orvalen-host response), and a drum hit before and after a strong
# preset as spectrograms (the hit made and drawn by sox, rendered by orvalen-host).
set -euo pipefail
cd "$(dirname "$0")/.."

cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build/release --target ORVALEN_VST3 orvalen-host

host=build/release/tools/host/orvalen-host
vst3_bundle=build/release/ORVALEN_artefacts/Release/VST3/ORVALEN.vst3
strong_preset="Laser Zap"

"$host" response --preset "Kick Snap" --preset "Laser Zap" --preset "Slow Low Swell" \
    --png docs/presets-group-delay.png

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A snare-like hit: a falling 220 Hz body and a burst of noise, then 1.6 s of silence.
sox -n -r 48000 -b 32 -e floating-point -c 1 "$work/body.wav" synth 0.25 sine 220:160 fade q 0.001 0.25 0.24 gain -8
sox -n -r 48000 -b 32 -e floating-point -c 1 "$work/noise.wav" synth 0.12 whitenoise fade q 0.0005 0.12 0.115 gain -8
sox -m "$work/body.wav" "$work/noise.wav" "$work/short.wav"
sox "$work/short.wav" "$work/hit.wav" pad 0.05 1.6

"$host" render "$vst3_bundle" "$work/hit.wav" "$work/wet.wav" --preset "$strong_preset"

# 0 to 3 kHz, where the hit's body and the chirp are.
spectrogram() {
    sox "$1" -n rate 6000 spectrogram -x 600 -y 220 -z 75 -t "$2" -c "ORVALEN" -o "$3"
}

spectrogram "$work/hit.wav" "Drum hit, dry" "$work/dry.png"
spectrogram "$work/wet.wav" "The same hit through the preset '$strong_preset'" "$work/wet-spectrogram.png"
convert "$work/dry.png" "$work/wet-spectrogram.png" -append docs/drum-hit-laser-zap.png

echo "Wrote docs/presets-group-delay.png and docs/drum-hit-laser-zap.png"
