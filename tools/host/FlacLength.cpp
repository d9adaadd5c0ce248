/*
 * Works out how many sample frames a FLAC file really delivers by asking libFLAC instead of the
 * stream header. A decoder, freed by DecoderDeleter, first tries to seek to the last claimed
 * frame. If that fails, it is reset and decoded to the end while countFrames adds each frame's
 * block size to a counter passed in as client data.
 */
#include "FlacLength.h"

#include <FLAC/stream_decoder.h>

namespace orvalen::host
{
namespace
{
struct DecoderDeleter
{
    void operator() (FLAC__StreamDecoder* decoder) const { FLAC__stream_decoder_delete (decoder); }
};

using Decoder = std::unique_ptr<FLAC__StreamDecoder, DecoderDeleter>;

FLAC__StreamDecoderWriteStatus countFrames (const FLAC__StreamDecoder*, const FLAC__Frame* frame,
                                            const FLAC__int32* const[], void* framesCounted)
{
    *static_cast<juce::int64*> (framesCounted) += frame->header.blocksize;
    return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
}

void ignoreDecodingErrors (const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void*) {}
} // namespace

juce::int64 countFlacFramesHeld (const juce::File& file, juce::int64 claimedLength)
{
    if (claimedLength <= 0)
        return 0;

    juce::int64 framesCounted = 0;
    Decoder decoder (FLAC__stream_decoder_new());

    if (decoder == nullptr
        || FLAC__stream_decoder_init_file (decoder.get(), file.getFullPathName().toRawUTF8(), countFrames, nullptr,
                                           ignoreDecodingErrors, &framesCounted) != FLAC__STREAM_DECODER_INIT_STATUS_OK)
        return 0;

    // A file cut short loses its last frames first.
    if (FLAC__stream_decoder_seek_absolute (decoder.get(), (FLAC__uint64) (claimedLength - 1)))
        return claimedLength;

    framesCounted = 0;

    if (! FLAC__stream_decoder_reset (decoder.get()))
        return 0;

    FLAC__stream_decoder_process_until_end_of_stream (decoder.get());
    // E.g. 10000 claimed frames in 4096-frame blocks, cut after two whole blocks, count 8192; the
    // cap keeps a larger sum from going past the claim.
    return juce::jmin (framesCounted, claimedLength);
}
} // namespace orvalen::host
