#pragma once

#include <juce_graphics/juce_graphics.h>

#include <optional>
#include <ostream>

namespace orvalen::host
{
struct MouseDrag
{
    juce::Point<int> from, to;
};

struct EditorOptions
{
    juce::File png;                            // where the picture of the open editor goes
    std::optional<juce::Point<int>> size;      // a size to ask the editor for
    bool cycle = false;                        // also minimum and maximum size, and a second opening
    std::optional<juce::Point<int>> forcedSize;   // a size to give the view without asking it
    std::optional<MouseDrag> drag;             // with forcedSize: a mouse drag in the window afterwards
};

/** Opens the plug-in's editor in a top-level window on the X server, with audio
    running through the plug-in meanwhile, and takes pictures of it.

    The editor is JUCE's AudioProcessorEditor for the hosted plug-in, which embeds
    the plug-in's own view. It paints for about a second, is resized to the
    requested size (as far as the view allows), and is captured to options.png.
    With cycle, it is also resized to the smallest and largest sizes the view
    accepts and captured to "<png>-min.png" and "<png>-max.png", closed, opened
    again and captured to "<png>-reopen.png".

    With forcedSize, the view is instead made through the raw VST3 interfaces and
    embedded in a plain X window, as hosts that do not use JUCE embed it, without
    audio running. It is captured to "<png>-open.png" at the size it asks for; then
    the window takes the forced size and the view is told with onSize, without
    checkSizeConstraint being asked, as by a host that ignores the view's
    constraints when the user drags its window, and it is captured to options.png.
    A drag, if given, follows, and every parameter's value is reported. For an LV2
    bundle, whose view our host reaches only through JUCE's LV2 hosting, the hosted
    editor takes the forced size and hands it to the plug-in's UI through the UI's
    resize interface; the values reported are those in the state the plug-in saves.

    Reports the sizes, the pictures and the X errors seen, as "key: value" lines.
    The editor is always closed before its window. Throws HostError.
*/
void runEditorSession (const juce::File& bundle, const EditorOptions& options, std::ostream& out);
} // namespace orvalen::host
