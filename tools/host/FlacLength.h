#pragma once

#include <juce_core/juce_core.h>

namespace orvalen::host
{
/** How many of the claimedLength sample frames a FLAC file really holds. JUCE's
    reader takes the stream header's word and reads silence where frames are missing,
    so this asks the FLAC library: when the last claimed frame can be found the file
    is whole; otherwise every frame that decodes is counted.
*/
juce::int64 countFlacFramesHeld (const juce::File& file, juce::int64 claimedLength);
} // namespace orvalen::host
