#include "BundleUnderTest.h"

#include <gtest/gtest.h>

namespace bundle_test
{
namespace
{
juce::String bundlePath;
std::unique_ptr<orvalen::host::PluginModule> module;
} // namespace

void chooseBundle (int argc, char** argv)
{
    const juce::String option ("--bundle=");

    for (int i = 1; i < argc; ++i)
        if (juce::String (argv[i]).startsWith (option))
            bundlePath = juce::String (argv[i]).substring (option.length());

    if (bundlePath.isEmpty())
        bundlePath = juce::SystemStats::getEnvironmentVariable ("ORVALEN_BUNDLE", {});
}

juce::File getBundle()
{
    if (bundlePath.isEmpty())
        throw std::runtime_error ("name the bundle with --bundle=PATH or ORVALEN_BUNDLE");

    return juce::File::getCurrentWorkingDirectory().getChildFile (bundlePath);
}

orvalen::host::PluginModule& getModule()
{
    if (module == nullptr)
        module = std::make_unique<orvalen::host::PluginModule> (getBundle());

    return *module;
}

Steinberg::IPluginFactory& getFactory()
{
    return getModule().getFactory();
}

void releaseModule()
{
    module.reset();
}

std::vector<double> readAllParameters (const orvalen::host::RawPlugin& plugin)
{
    std::vector<double> values;

    for (const auto id : allParameters)
        values.push_back (plugin.getParameterValue (id));

    return values;
}

std::vector<char> toBytes (const juce::MemoryBlock& block)
{
    const auto* begin = static_cast<const char*> (block.getData());
    return { begin, begin + block.getSize() };
}

juce::MemoryBlock toBlock (const std::vector<char>& bytes)
{
    return { bytes.data(), bytes.size() };
}
} // namespace bundle_test
