/*
 * Renders audio files through a plugin, either one file or a batch into a folder. renderFile
 * checks the output format, opens the input and warns when its header claims more frames than the
 * file holds. It then streams the frames held through the plugin into an atomically written
 * output, checking for interruption and updating progress from renderStream's callback.
 * renderBatch names each output after its input, skips and counts the files that fail, and lets an
 * interruption end the whole batch.
 */
#include "BatchRender.h"

#include "AudioFiles.h"
#include "HostError.h"
#include "Interruption.h"
#include "Progress.h"
#include "StreamingRender.h"

namespace orvalen::host
{
namespace
{
// 96000 frames at 48000 Hz read as 96000 sample frames and 2 seconds, to three decimals.
juce::String describeLength (juce::int64 frames, double sampleRate)
{
    return juce::String (frames) + " sample frames (" + juce::String ((double) frames / sampleRate, 3) + " s)";
}

void warnAboutCutShortFile (const juce::File& file, const AudioFileSource& source, std::ostream& err)
{
    const auto rate = source.reader->sampleRate;
    err << "orvalen-host: warning: " << file.getFullPathName() << ": the header claims "
        << describeLength (source.claimedLength, rate) << " but the file holds " << describeLength (source.length, rate)
        << "; rendering what it holds" << std::endl;
}
} // namespace

void renderFile (juce::AudioPluginInstance& plugin, const RenderJob& job, const RenderOptions& options,
                 std::ostream& err, const juce::String& progressLabel)
{
    // Checked before the input is opened, so an unwritable output name fails without reading
    // anything.
    expectWritableAudioFormat (job.output);

    const auto source = openAudioFile (job.input);
    // A given rate overrides the file's own for the writer and the render; the reader still reads
    // at the file's rate.
    const auto sampleRate = options.sampleRate.value_or (source.reader->sampleRate);
    const auto numChannels = static_cast<int> (source.reader->numChannels);

    if (source.length < source.claimedLength)
        warnAboutCutShortFile (job.input, source, err);

    writeFileAtomically (job.output, [&] (std::unique_ptr<juce::FileOutputStream> stream)
    {
        auto writer = createAudioWriter (job.output, std::move (stream), sampleRate, numChannels);
        ProgressLine progress (err, options.showProgress, progressLabel, source.length, sampleRate);

        renderStream (plugin, *source.reader, source.length, *writer, sampleRate, options.blockSize, [&] (juce::int64 framesDone)
        {
            // An interruption thrown here leaves writeFileAtomically, so the temporary file is
            // discarded and the target stays untouched.
            InterruptionCatcher::throwIfInterrupted();
            progress.update (framesDone);
        });

        // Reset before returning true, so the header is complete before the temporary file
        // replaces the target.
        writer.reset();   // completes the file's header
        progress.finish();
        return true;
    });
}

int renderBatch (juce::AudioPluginInstance& plugin, const juce::Array<juce::File>& inputs, const juce::File& folder,
                 const RenderOptions& options, std::ostream& err)
{
    juce::StringArray written;
    int failures = 0;

    for (int i = 0; i < inputs.size(); ++i)
    {
        // Each output takes its input's file name inside the folder.
        const RenderJob job { inputs[i], folder.getChildFile (inputs[i].getFileName()) };
        const auto label = "[" + juce::String (i + 1) + "/" + juce::String (inputs.size()) + "] " + job.input.getFileName();

        try
        {
            // Happens when an input already sits in the output folder.
            if (job.output == job.input)
                throw HostError ("the output would replace the input");

            // Two inputs from different folders with the same name would write the same output;
            // the later one is skipped.
            if (written.contains (job.output.getFullPathName()))
                throw HostError ("an earlier input of the same name was already rendered to " + job.output.getFullPathName());

            renderFile (plugin, job, options, err, label);
            written.add (job.output.getFullPathName());
        }
        catch (const Interrupted&)
        {
            // Rethrown so the batch stops. Every HostError is only counted and the loop goes on.
            throw;
        }
        catch (const HostError& e)
        {
            err << "orvalen-host: skipped " << job.input.getFullPathName() << ": " << e.what() << std::endl;
            ++failures;
        }
    }

    // The count of skipped files: 0 when all were rendered.
    return failures;
}
} // namespace orvalen::host
