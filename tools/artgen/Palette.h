/*
 * Fixed colours for the picture painters, as inline constants so every file that includes this
 * header shares one definition of each.
 */
#pragma once

#include <juce_graphics/juce_graphics.h>

/** The colours shared by every picture, so the device reads as one object. */
namespace Palette
{
    inline const juce::Colour charcoal       { 0xff232529 };
    inline const juce::Colour charcoalDeep   { 0xff1a1c20 };
    inline const juce::Colour charcoalLit    { 0xff2d3035 };
    inline const juce::Colour edgeLight      { 0xff4a4e56 };
    inline const juce::Colour recess         { 0xff0c0d0f };
    inline const juce::Colour shadow         { 0xff000000 };
    inline const juce::Colour highlight      { 0xffffffff };

    inline const juce::Colour glass          { 0xffb9d6c6 };
    inline const juce::Colour glassLit       { 0xffe4f3ea };
    inline const juce::Colour glassRim       { 0xff628a77 };
    inline const juce::Colour glassGrid      { 0xff3f6b57 };

    /* The accent tones: the slider art glows with accentDeep, fills marks with accent and puts
       accentCore at the light line's centre. */
    inline const juce::Colour accent         { 0xff35d5ee };
    inline const juce::Colour accentDeep     { 0xff1acfea };
    inline const juce::Colour accentCore     { 0xffe6fcff };
    inline const juce::Colour accentHot      { 0xff3fe4ff };
}
