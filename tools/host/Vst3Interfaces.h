#pragma once

/*  The raw VST3 interfaces, for what JUCE's hosting layer keeps to itself.

    Only declarations come from here. The interface IDs, and the SDK classes used
    by the host (MemoryStream, HostApplication), are compiled exactly once: inside
    JUCE's juce_audio_processors module, which builds them when it is compiled with
    JUCE_PLUGINHOST_VST3. Defining them again here would break the one-definition rule.
*/
#include <juce_core/juce_core.h>

// Before JUCE's header, which undefines the SDK's QUERY_INTERFACE that this one uses.
#include <public.sdk/source/vst/hosting/hostclasses.h>

#define JUCE_VST3HEADERS_INCLUDE_HEADERS_ONLY 1
#include <juce_audio_processors/format_types/juce_VST3Headers.h>
#undef JUCE_VST3HEADERS_INCLUDE_HEADERS_ONLY
