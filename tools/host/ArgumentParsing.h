#pragma once

#include <juce_graphics/juce_graphics.h>

#include <initializer_list>
#include <map>

namespace orvalen::host
{
/** An option a command accepts. */
struct AcceptedOption
{
    const char* name;          // with its dashes, e.g. "--block"
    bool takesValue = true;
    bool repeatable = false;
};

/** A command's arguments split into positional ones and options ("--name value" or
    "--name=value"). Anything the command does not accept is a HostError.
*/
class ParsedArguments
{
public:
    /** synopsis is the command's usage line, shown when positional arguments are missing or extra. */
    ParsedArguments (const juce::StringArray& arguments, const juce::String& synopsis,
                     std::initializer_list<AcceptedOption> options, int minimumPositional, int maximumPositional);

    const juce::StringArray& getPositional() const noexcept   { return positional; }

    /** For a command whose forms take different numbers of positional arguments:
        a HostError, showing the synopsis, unless there are minimum to maximum. */
    void expectPositional (int minimum, int maximum) const;

    bool has (const juce::String& option) const;

    /** The option's value, or fallback when it was not given. */
    juce::String getValue (const juce::String& option, const juce::String& fallback = {}) const;
    juce::StringArray getValues (const juce::String& option) const;

private:
    /** Reads the option at index, and its value; returns the index of the last argument used. */
    int readOption (const juce::StringArray& arguments, int index, std::initializer_list<AcceptedOption> options);

    juce::String synopsis;
    juce::StringArray positional;
    std::map<juce::String, juce::StringArray> values;
};

/** A whole number from minimum to maximum, or a HostError naming what it was for. */
int parseInteger (const juce::String& text, const juce::String& what, int minimum, int maximum);

/** A finite number from minimum to maximum, or a HostError naming what it was for. */
double parseNumber (const juce::String& text, const juce::String& what, double minimum, double maximum);

/** "WIDTHxHEIGHT", each from 1 to maximum. */
juce::Point<int> parseSize (const juce::String& text, const juce::String& what, int maximum);
} // namespace orvalen::host
