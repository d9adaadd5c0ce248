/*
 * Tells VST3 and LV2 bundles apart by the directory's extension and contents, and throws a
 * HostError for a missing path or anything else.
 */
#include "PluginBundle.h"

#include "HostError.h"

namespace orvalen::host
{
BundleFormat identifyBundle (const juce::File& bundle)
{
    const auto path = bundle.getFullPathName();

    if (! bundle.exists())
        throw HostError ("no such bundle: " + path);

    // The .vst3 extension is checked first, so a .vst3 directory that also holds manifest.ttl
    // still counts as VST3.
    if (bundle.isDirectory() && bundle.hasFileExtension (".vst3"))
        return BundleFormat::vst3;

    if (bundle.isDirectory() && bundle.getChildFile ("manifest.ttl").existsAsFile())
        return BundleFormat::lv2;

    if (bundle.isDirectory() && bundle.hasFileExtension (".lv2"))
        throw HostError ("broken LV2 bundle, manifest.ttl is missing: " + path);

    throw HostError ("not a VST3 bundle (a directory named *.vst3) or an LV2 bundle (a directory with manifest.ttl): " + path);
}
} // namespace orvalen::host
