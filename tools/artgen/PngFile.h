#pragma once

#include <juce_graphics/juce_graphics.h>

/** Writes an RGBA picture as a PNG holding only its pixels: the IHDR, IDAT and IEND chunks.

    The encoder also records metadata chunks (such as sBIT); those are dropped so the files
    stay minimal and byte-for-byte reproducible.
*/
bool writeLeanPng (const juce::Image& picture, const juce::File& file);
