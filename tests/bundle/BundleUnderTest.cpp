/*
 * Keeps the bundle paths from the command line or environment, and one loaded VST3 module, in
 * state shared by every test. chooseBundle must run first; otherwise getBundle and getLv2Bundle
 * find empty paths and throw. getModule loads the bundle on first use, getFactory reaches through
 * it, and releaseModule drops it.
 */
#include "BundleUnderTest.h"

#include <gtest/gtest.h>

namespace bundle_test
{
namespace
{
juce::String bundlePath, lv2BundlePath;
std::unique_ptr<orvalen::host::PluginModule> module;

juce::String findOption (int argc, char** argv, const juce::String& option, const char* environmentVariable)
{
    // The first argument starting with the option wins, and its text after the prefix is the
    // value. With none, the environment variable is used, empty if unset.
    for (int i = 1; i < argc; ++i)
        if (juce::String (argv[i]).startsWith (option))
            return juce::String (argv[i]).substring (option.length());

    return juce::SystemStats::getEnvironmentVariable (environmentVariable, {});
}

juce::File fileFromPath (const juce::String& path, const char* howToName)
{
    // An empty path means neither the option nor the variable was given, so the error names both.
    if (path.isEmpty())
        throw std::runtime_error (std::string ("name the bundle with ") + howToName);

    return juce::File::getCurrentWorkingDirectory().getChildFile (path);
}
} // namespace

void chooseBundle (int argc, char** argv)
{
    bundlePath = findOption (argc, argv, "--bundle=", "ORVALEN_BUNDLE");
    lv2BundlePath = findOption (argc, argv, "--lv2-bundle=", "ORVALEN_LV2_BUNDLE");
}

juce::File getBundle()
{
    return fileFromPath (bundlePath, "--bundle=PATH or ORVALEN_BUNDLE");
}

juce::File getLv2Bundle()
{
    return fileFromPath (lv2BundlePath, "--lv2-bundle=PATH or ORVALEN_LV2_BUNDLE");
}

orvalen::host::PluginModule& getModule()
{
    // Loaded on first use and kept until releaseModule; a later call loads it again.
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
