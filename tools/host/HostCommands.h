#pragma once

#include <juce_core/juce_core.h>

#include <ostream>

namespace orvalen::host
{
/** Runs one orvalen-host command, given the arguments after the program's name.
    Results go to out; a failure is one line on err. Returns the exit code.
*/
int runHostCommand (const juce::StringArray& arguments, std::ostream& out, std::ostream& err);
} // namespace orvalen::host
