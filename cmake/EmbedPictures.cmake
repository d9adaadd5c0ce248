# Writes the header that embeds the editor's pictures, from the PNG files in assets/.
# Run as a script at build time:
#   cmake -DASSETS_DIR=... -DOUTPUT=... -P EmbedPictures.cmake
#
# The four arrays are members of one constant object, so they lie back to back in
# read-only data, each beginning where the previous one ends.

set (pictures body knob track thumb)
set (names kBodyPng kKnobPng kTrackPng kThumbPng)

set (members "")
set (initialisers "")
set (references "")

foreach (picture name IN ZIP_LISTS pictures names)
    file (READ "${ASSETS_DIR}/${picture}.png" hex HEX)
    string (LENGTH "${hex}" digits)
    math (EXPR size "${digits} / 2")
    string (REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
    string (REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n        " bytes "${bytes}")

    string (APPEND members "    unsigned char ${picture}[${size}];\n")
    string (APPEND initialisers "    {\n        ${bytes}\n    },\n")
    string (APPEND references "[[maybe_unused]] static const auto& ${name} = detail::pictures.${picture};\n")
endforeach()

file (WRITE "${OUTPUT}.tmp"
"// Generated at build time from assets/*.png by cmake/EmbedPictures.cmake. Do not edit.
#pragma once

namespace orvalen_assets
{
namespace detail
{
struct Pictures
{
${members}};

static const Pictures pictures {
${initialisers}};
} // namespace detail

// Each is one whole PNG file; sizeof gives its length.
${references}} // namespace orvalen_assets
")

file (RENAME "${OUTPUT}.tmp" "${OUTPUT}")
