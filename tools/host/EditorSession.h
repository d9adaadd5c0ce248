#pragma once

#include <juce_graphics/juce_graphics.h>

#include <optional>
#include <ostream>

namespace orvalen::host
{
struct EditorOptions
{
    juce::File png;                            // where the picture of the open editor goes
    std::optional<juce::Point<int>> size;      // a size to ask the editor for
    bool cycle = false;                        // also minimum and maximum size, and a second opening
};

/** Opens the plug-in's editor in a top-level window on the X server, with audio
    running through the plug-in meanwhile, and takes pictures of it.

    The editor is JUCE's AudioProcessorEditor for the hosted plug-in, which embeds
    the plug-in's own view. It paints for about a second, is resized to the
    requested size (as far as the view allows), and is captured to options.png.
    With cycle, it is also resized to the smallest and largest sizes the view
    accepts and captured to "<png>-min.png" and "<png>-max.png", closed, opened
    again and captured to "<png>-reopen.png".

    Reports the sizes, the pictures and the X errors seen, as "key: value" lines.
    The editor is always closed before its window. Throws HostError.
*/
void runEditorSession (const juce::File& bundle, const EditorOptions& options, std::ostream& out);
} // namespace orvalen::host
