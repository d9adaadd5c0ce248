/*
 * Loads ORVALEN from an LV2 bundle through JUCE's LV2 hosting, checks that the instance really
 * came from that bundle, and reads ORVALEN's own state out of saved LV2 Turtle text. Before
 * loading, the bundle's manifest.ttl must name the plug-in's URI. After loading, dl_iterate_phdr
 * must show a shared object under the bundle's resolved path.
 */
#include "Lv2Plugin.h"

#include "HostError.h"

#include <cstdlib>
#include <link.h>

namespace orvalen::host
{
namespace
{
// Returns the given text unchanged when realpath cannot resolve it; the resolved buffer is
// released with std::free.
juce::String realPath (const char* path)
{
    std::unique_ptr<char, decltype (&std::free)> resolved (realpath (path, nullptr), &std::free);
    return resolved != nullptr ? juce::String (resolved.get()) : juce::String (path);
}

/** True when a shared object from inside the folder is loaded into this process. */
bool loadsLibraryFrom (const juce::File& folder)
{
    // The trailing slash keeps a sibling folder such as name.lv2-old from matching name.lv2.
    auto folderPath = realPath (folder.getFullPathName().toRawUTF8()) + "/";

    return dl_iterate_phdr ([] (dl_phdr_info* info, size_t, void* data)
                            {
                                const auto& prefix = *static_cast<const juce::String*> (data);
                                // Returning 1 stops the iteration at the first match, and that
                                // value becomes dl_iterate_phdr's result.
                                return realPath (info->dlpi_name).startsWith (prefix) ? 1 : 0;
                            },
                            &folderPath) != 0;
}

/** How Turtle text names the plug-in. */
juce::String orvalenInTurtle()
{
    return juce::String ("<") + orvalenLv2Uri + ">";
}

bool manifestNamesOrvalen (const juce::File& bundle)
{
    return bundle.getChildFile ("manifest.ttl").loadFileAsString().contains (orvalenInTurtle());
}
} // namespace

std::unique_ptr<juce::AudioPluginInstance> loadLv2Instance (const juce::File& bundle, double sampleRate, int blockSize)
{
    const auto path = bundle.getFullPathName();

    if (! manifestNamesOrvalen (bundle))
        throw HostError ("the LV2 bundle holds no ORVALEN plug-in (" + juce::String (orvalenLv2Uri) + "): " + path);

    juce::LV2PluginFormat format;
    format.searchPathsForPlugins (juce::FileSearchPath (bundle.getParentDirectory().getFullPathName()), false, false);

    juce::OwnedArray<juce::PluginDescription> descriptions;
    format.findAllTypesForFile (descriptions, orvalenLv2Uri);

    if (descriptions.isEmpty())
        throw HostError ("no LV2 plug-in " + juce::String (orvalenLv2Uri) + " found in " + path);

    juce::String error;
    auto instance = format.createInstanceFromDescription (*descriptions.getFirst(), sampleRate, blockSize, error);

    if (instance == nullptr)
        throw HostError ("cannot create the plug-in from " + path + ": " + error);

    // Checked after creation because the URI lookup may have taken an earlier bundle with the same
    // URI.
    if (! loadsLibraryFrom (bundle))
        throw HostError ("another LV2 bundle with the same URI was loaded instead; LV2 hosts take the first they find, "
                         "looking in ~/.lv2, /usr/lib/lv2 and /usr/local/lib/lv2 before this one: " + path);

    return instance;
}

juce::MemoryBlock processorStateIn (const juce::MemoryBlock& lv2State)
{
    const auto text = lv2State.toString();
    const auto key = text.indexOf (juce::String (orvalenLv2Uri) + ":StateString>");
    // start is the position just after the first quote following the key, and end is the next
    // quote; the base64 text between them is decoded. Without the key, key is -1 and the guard
    // rejects it. With no quote after the key, start is 0. An empty pair of quotes gives end ==
    // start and an empty result.
    const auto start = text.indexOf (key, "\"") + 1;
    const auto end = text.indexOf (start, "\"");

    juce::MemoryBlock state;

    if (key >= 0 && start > 0 && end > start)
        state.fromBase64Encoding (text.substring (start, end));

    return state;
}

bool isLv2State (const juce::MemoryBlock& state)
{
    return state.toString().contains (orvalenInTurtle());
}
} // namespace orvalen::host
