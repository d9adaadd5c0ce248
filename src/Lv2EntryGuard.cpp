/*  The LV2 bundle's entry point.

    JUCE's LV2 layer does the real work; this file puts a thin guard in front of the
    one place where it trusts what a host hands it: restoring state. JUCE keeps the
    processor's state as a text "<byte count>.<characters>", and decodes it after
    allocating as many bytes as the count says, whatever the text holds, so a damaged
    count can ask for gigabytes or, negative, throw out of the host's call. The guard
    reads the text first and lets JUCE restore only one that is exactly what JUCE
    writes: a count of at most 1 MiB followed by just as many characters as encode it.

    Everything else, the plug-in's other entry points and its UI, is JUCE's own.
*/
#include <lv2/atom/atom.h>
#include <lv2/core/lv2.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <cstring>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

extern "C" const LV2_Descriptor* juce_lv2_descriptor (uint32_t index);

namespace
{
constexpr size_t largestState = 1 << 20;
constexpr std::string_view encodingAlphabet = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+";

/** True when the text is a state as JUCE writes it. */
bool isStateText (std::string_view text)
{
    const auto dot = text.find ('.');

    if (dot == 0 || dot == std::string_view::npos || dot > 7)
        return false;

    size_t byteCount = 0;

    for (const auto digit : text.substr (0, dot))
    {
        if (digit < '0' || digit > '9')
            return false;

        byteCount = byteCount * 10 + static_cast<size_t> (digit - '0');
    }

    const auto characters = text.substr (dot + 1);

    return byteCount <= largestState
        && characters.size() == (byteCount * 8 + 5) / 6
        && characters.find_first_not_of (encodingAlphabet) == std::string_view::npos;
}

//==============================================================================
/** What restoring needs to find JUCE's state among the host's: the host's URID map,
    kept for each instance from its creation, since a host need not pass the map
    again when it restores.
*/
class Instances
{
public:
    void add (LV2_Handle instance, const LV2_URID_Map* map)
    {
        const std::lock_guard lock (mutex);
        maps[instance] = map;
    }

    void remove (LV2_Handle instance)
    {
        const std::lock_guard lock (mutex);
        maps.erase (instance);
    }

    const LV2_URID_Map* findMap (LV2_Handle instance)
    {
        const std::lock_guard lock (mutex);
        const auto found = maps.find (instance);
        return found != maps.end() ? found->second : nullptr;
    }

private:
    std::mutex mutex;
    std::unordered_map<LV2_Handle, const LV2_URID_Map*> maps;
};

Instances instances;

const LV2_URID_Map* findUridMap (const LV2_Feature* const* features)
{
    for (auto feature = features; feature != nullptr && *feature != nullptr; ++feature)
        if (std::strcmp ((*feature)->URI, LV2_URID__map) == 0)
            return static_cast<const LV2_URID_Map*> ((*feature)->data);

    return nullptr;
}

const LV2_Descriptor& juceDescriptor()
{
    return *juce_lv2_descriptor (0);
}

const LV2_State_Interface& juceStateInterface()
{
    return *static_cast<const LV2_State_Interface*> (juceDescriptor().extension_data (LV2_STATE__interface));
}

LV2_URID mapUri (const LV2_URID_Map& map, const std::string& uri)
{
    return map.map (map.handle, uri.c_str());
}

/** True when the host holds a program number for JUCE, or a state text that JUCE
    can decode as it is; what JUCE would turn away as the wrong type passes too.
*/
bool holdsRestorableState (LV2_Handle instance, LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle)
{
    const auto* map = instances.findMap (instance);

    if (map == nullptr)
        return false;

    const std::string pluginUri = juceDescriptor().URI;
    size_t size = 0;
    uint32_t type = 0, flags = 0;

    // A program number JUCE takes as it is, and reads no state text.
    if (retrieve (handle, mapUri (*map, pluginUri + ":Program"), &size, &type, &flags) != nullptr
        && type == mapUri (*map, LV2_ATOM__Int) && size == sizeof (int32_t))
        return true;

    const auto* data = static_cast<const char*> (retrieve (handle, mapUri (*map, pluginUri + ":StateString"), &size, &type, &flags));

    if (data == nullptr || type != mapUri (*map, LV2_ATOM__String))
        return true;

    const std::string_view stored (data, size);
    return isStateText (stored.substr (0, stored.find ('\0')));
}

LV2_State_Status restore (LV2_Handle instance, LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle,
                          uint32_t flags, const LV2_Feature* const* features)
{
    if (! holdsRestorableState (instance, retrieve, handle))
        return LV2_STATE_ERR_UNKNOWN;

    return juceStateInterface().restore (instance, retrieve, handle, flags, features);
}

LV2_Handle instantiate (const LV2_Descriptor*, double sampleRate, const char* bundlePath, const LV2_Feature* const* features)
{
    const auto& juce = juceDescriptor();
    auto* instance = juce.instantiate (&juce, sampleRate, bundlePath, features);

    if (instance != nullptr)
        instances.add (instance, findUridMap (features));

    return instance;
}

void cleanup (LV2_Handle instance)
{
    instances.remove (instance);
    juceDescriptor().cleanup (instance);
}

const void* extensionData (const char* uri)
{
    static const LV2_State_Interface guardedState { juceStateInterface().save, restore };

    if (std::strcmp (uri, LV2_STATE__interface) == 0)
        return &guardedState;

    return juceDescriptor().extension_data (uri);
}
} // namespace

//==============================================================================
extern "C" LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor (uint32_t index)
{
    if (index != 0)
        return nullptr;

    static const LV2_Descriptor guarded { juceDescriptor().URI, instantiate,           juceDescriptor().connect_port,
                                          juceDescriptor().activate, juceDescriptor().run, juceDescriptor().deactivate,
                                          cleanup,                  extensionData };
    return &guarded;
}
