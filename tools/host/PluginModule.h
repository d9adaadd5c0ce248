#pragma once

#include "Vst3Interfaces.h"

#include <memory>

namespace orvalen::host
{
/** A VST3 bundle's shared object, loaded the way a Linux host loads it: dlopen,
    ModuleEntry, GetPluginFactory; and on the way out the factory released,
    ModuleExit, dlclose.

    Every failure, from a missing bundle to a factory that is not there, is thrown
    as a HostError that names the problem.
*/
class PluginModule
{
public:
    explicit PluginModule (const juce::File& bundle);
    ~PluginModule();

    Steinberg::IPluginFactory& getFactory() const noexcept   { return *factory; }
    const juce::File& getSharedObject() const noexcept        { return sharedObject; }

    /** The shared object inside a bundle directory (Contents/<arch>-linux/<name>.so). */
    static juce::File findSharedObject (const juce::File& bundle);

private:
    struct LibraryCloser
    {
        void operator() (void* handle) const noexcept;
    };

    /** Calls the module's ModuleExit once the factory has gone. */
    struct ExitCall
    {
        using Function = bool (PLUGIN_API*)();

        ~ExitCall();
        Function function = nullptr;
    };

    void* findFunction (const char* name) const;

    juce::File sharedObject;
    std::unique_ptr<void, LibraryCloser> library;
    ExitCall exitCall;
    Steinberg::IPtr<Steinberg::IPluginFactory> factory;

    JUCE_DECLARE_NON_COPYABLE (PluginModule)
};
} // namespace orvalen::host
