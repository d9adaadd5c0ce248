/*
 * Initialises Xlib first, then passes the arguments after the program name to runHostCommand and
 * exits with its result.
 */
#include "HostCommands.h"
#include "XErrorCounter.h"

#include <iostream>

int main (int argc, char* argv[])
{
    orvalen::host::initialiseXlib();

    juce::StringArray arguments;

    for (int i = 1; i < argc; ++i)
        arguments.add (juce::CharPointer_UTF8 (argv[i]));

    return orvalen::host::runHostCommand (arguments, std::cout, std::cerr);
}
