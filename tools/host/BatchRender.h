#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>
#include <ostream>

namespace orvalen::host
{
struct RenderOptions
{
    int blockSize = 512;
    std::optional<double> sampleRate;   // the rate the plug-in runs at; when empty, each file's own
    bool showProgress = false;          // a progress line on err, which must be a terminal
};

struct RenderJob
{
    juce::File input, output;
};

/** Renders one audio file through the plug-in, block by block. The output's format
    follows its extension, and it appears under its name only once it is complete.
    When the input's header claims more audio than the file holds, what it holds is
    rendered and one warning line on err gives both lengths. progressLabel names the
    file on the progress line. Throws HostError; Interrupted after Ctrl-C.
*/
void renderFile (juce::AudioPluginInstance& plugin, const RenderJob& job, const RenderOptions& options,
                 std::ostream& err, const juce::String& progressLabel);

/** Renders each input into folder under the input's own file name, with the one
    plug-in. A file that fails is reported on err and skipped, and the others are
    still rendered; returns how many failed. Interrupted ends the whole batch.
*/
int renderBatch (juce::AudioPluginInstance& plugin, const juce::Array<juce::File>& inputs, const juce::File& folder,
                 const RenderOptions& options, std::ostream& err);
} // namespace orvalen::host
