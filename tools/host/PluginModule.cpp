/*
 * Loads a VST3 bundle's shared object with dlopen, enters it through ModuleEntry and keeps the
 * factory from GetPluginFactory. Members are destroyed in reverse order of declaration. So the
 * factory is released first, then ExitCall runs ModuleExit, and then LibraryCloser closes the
 * library. Reordering the members in the class would break this shutdown order.
 */
#include "PluginModule.h"

#include "HostError.h"

#include <dlfcn.h>

namespace orvalen::host
{
namespace
{
#if defined (__x86_64__)
// This is the folder under Contents/ that holds this processor's binary. Building for any other
// processor stops at the #error.
constexpr auto architectureFolder = "x86_64-linux";
#elif defined (__aarch64__)
constexpr auto architectureFolder = "aarch64-linux";
#elif defined (__i386__)
constexpr auto architectureFolder = "i386-linux";
#else
 #error "The VST3 bundle folder for this processor is not known"
#endif

using ModuleEntryFunction = bool (PLUGIN_API*) (void*);
using GetFactoryFunction = Steinberg::IPluginFactory* (PLUGIN_API*)();
} // namespace

juce::File PluginModule::findSharedObject (const juce::File& bundle)
{
    const auto path = bundle.getFullPathName();

    if (! bundle.exists())
        throw HostError ("no such bundle: " + path);

    if (! bundle.isDirectory() || ! bundle.hasFileExtension (".vst3"))
        throw HostError ("not a VST3 bundle (a directory named *.vst3): " + path);

    // For "Delay.vst3" on x86-64 this gives "Contents/x86_64-linux/Delay.so".
    const auto relativePath = juce::String ("Contents/") + architectureFolder + "/" + bundle.getFileNameWithoutExtension() + ".so";
    const auto sharedObject = bundle.getChildFile (relativePath);

    if (! sharedObject.existsAsFile())
        throw HostError ("broken bundle, " + relativePath + " is missing: " + path);

    return sharedObject;
}

PluginModule::PluginModule (const juce::File& bundle)
    : sharedObject (findSharedObject (bundle))
{
    const auto path = sharedObject.getFullPathName();
    // RTLD_NOW resolves every symbol at load time, so a missing dependency fails here with
    // dlerror's text rather than mid-call later.
    library.reset (dlopen (path.toRawUTF8(), RTLD_NOW | RTLD_LOCAL));

    if (library == nullptr)
        throw HostError ("cannot load " + path + ": " + juce::String (dlerror()));

    // All three symbols are looked up before ModuleEntry runs, so a library that lacks any of them
    // throws without ever being entered.
    const auto entry = reinterpret_cast<ModuleEntryFunction> (findFunction ("ModuleEntry"));
    const auto moduleExit = reinterpret_cast<ExitCall::Function> (findFunction ("ModuleExit"));
    const auto getFactoryFunction = reinterpret_cast<GetFactoryFunction> (findFunction ("GetPluginFactory"));

    if (! entry (library.get()))
        throw HostError ("ModuleEntry failed: " + path);

    // This is set only after ModuleEntry succeeds. ModuleExit therefore runs only for an entered
    // module, and it still runs if the factory check below throws.
    exitCall.function = moduleExit;
    // owned() adopts the reference GetPluginFactory hands back without adding another, so the
    // factory is released exactly once.
    factory = Steinberg::owned (getFactoryFunction());

    if (factory == nullptr)
        throw HostError ("GetPluginFactory returned no factory: " + path);
}

PluginModule::~PluginModule() = default;

void* PluginModule::findFunction (const char* name) const
{
    if (auto* function = dlsym (library.get(), name))
        return function;

    throw HostError (juce::String ("the plug-in does not export ") + name + ": " + sharedObject.getFullPathName());
}

void PluginModule::LibraryCloser::operator() (void* handle) const noexcept
{
    // This is only reached with a non-null handle, because unique_ptr skips its deleter when it is
    // empty.
    dlclose (handle);
}

PluginModule::ExitCall::~ExitCall()
{
    if (function != nullptr)
        function();
}
} // namespace orvalen::host
