#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

namespace orvalen::host
{
/** Writes 32-bit float AIFF: the AIFF-C form with the "fl32" sample type, which
    JUCE's AIFF reader reads back (JUCE's own AIFF writer stores integers only). The
    header is written first with no frames and again, with the real count, when the
    writer is deleted, so the stream must be able to seek.
*/
class AiffFloatWriter : public juce::AudioFormatWriter
{
public:
    /** The writer owns the stream. sampleRate is a whole number of hertz. */
    AiffFloatWriter (juce::OutputStream* stream, double sampleRate, unsigned int numChannels);
    ~AiffFloatWriter() override;

    /** Answers false, writing nothing, when the file would outgrow AIFF's 4 GB. */
    bool write (const int** samples, int numSamples) override;

private:
    void writeHeader();

    juce::int64 headerPosition = 0;
    juce::int64 framesWritten = 0;
    juce::HeapBlock<char> interleaved;
    size_t interleavedSize = 0;
};
} // namespace orvalen::host
