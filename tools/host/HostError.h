#pragma once

#include <juce_core/juce_core.h>

#include <stdexcept>

namespace orvalen::host
{
/** A failure the host reports to its user as one line on stderr, with a non-zero exit. */
class HostError : public std::runtime_error
{
public:
    explicit HostError (const juce::String& message) : std::runtime_error (message.toStdString()) {}
};
} // namespace orvalen::host
