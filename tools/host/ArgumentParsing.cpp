/*
 * Splits a command's argument strings into positional arguments and named options and parses
 * numbers and sizes, reporting every problem as a HostError. The constructor walks the arguments
 * once. readOption handles each option and, when the option's value is a separate argument,
 * consumes that one too, returning the index so the loop skips it. Each option's values are kept
 * in the order given, under its name.
 */
#include "ArgumentParsing.h"

#include "HostError.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace orvalen::host
{
namespace
{
// Exact, case-sensitive match: "--Block" is not "--block".
const AcceptedOption& findAccepted (std::initializer_list<AcceptedOption> options, const juce::String& name)
{
    for (const auto& option : options)
        if (name == option.name)
            return option;

    throw HostError ("unknown option " + name);
}
} // namespace

ParsedArguments::ParsedArguments (const juce::StringArray& arguments, const juce::String& commandSynopsis,
                                  std::initializer_list<AcceptedOption> options, int minimumPositional, int maximumPositional)
    : synopsis (commandSynopsis)
{
    // Anything starting with "--" is taken as an option, so a positional argument cannot begin
    // with it.
    for (int i = 0; i < arguments.size(); ++i)
    {
        if (arguments[i].startsWith ("--"))
            i = readOption (arguments, i, options);
        else
            positional.add (arguments[i]);
    }

    // The count is checked only after every option has been read.
    expectPositional (minimumPositional, maximumPositional);
}

void ParsedArguments::expectPositional (int minimum, int maximum) const
{
    if (positional.size() < minimum)
        throw HostError ("missing arguments (usage: " + synopsis + ")");

    // The message names the first extra argument. With a maximum of 1 and three given, it shows
    // the second.
    if (positional.size() > maximum)
        throw HostError ("unexpected argument '" + positional[maximum] + "' (usage: " + synopsis + ")");
}

int ParsedArguments::readOption (const juce::StringArray& arguments, int index, std::initializer_list<AcceptedOption> options)
{
    const auto& argument = arguments[index];
    // With no "=", the whole argument is the name.
    const auto name = argument.upToFirstOccurrenceOf ("=", false, false);
    const auto& accepted = findAccepted (options, name);
    const auto hasInlineValue = argument.containsChar ('=');

    // Checked before values[name], which would insert the name and so make every later lookup
    // count it.
    if (values.count (name) > 0 && ! accepted.repeatable)
        throw HostError (name + " given twice");

    auto& given = values[name];

    if (! accepted.takesValue)
    {
        if (hasInlineValue)
            throw HostError (name + " takes no value");

        // A flag stores an empty value, so has() finds it and getValue returns the empty string.
        given.add ({});
        return index;
    }

    if (hasInlineValue)
    {
        given.add (argument.fromFirstOccurrenceOf ("=", false, false));
        return index;
    }

    // A separate value is taken as it stands, even one starting with "--".
    if (index + 1 >= arguments.size())
        throw HostError (name + " needs a value");

    given.add (arguments[index + 1]);
    return index + 1;
}

bool ParsedArguments::has (const juce::String& option) const
{
    return values.count (option) > 0;
}

juce::String ParsedArguments::getValue (const juce::String& option, const juce::String& fallback) const
{
    const auto found = values.find (option);
    // For a repeated option, the first value given.
    return found != values.end() ? found->second[0] : fallback;
}

juce::StringArray ParsedArguments::getValues (const juce::String& option) const
{
    const auto found = values.find (option);
    return found != values.end() ? found->second : juce::StringArray();
}

//==============================================================================
int parseInteger (const juce::String& text, const juce::String& what, int minimum, int maximum)
{
    // The sign is dropped only for the digit check. "+5", "1.0" and "12a" all fail it. At most 10
    // digits keep the 64-bit value far from overflow before the range test.
    const auto digits = text.startsWithChar ('-') ? text.substring (1) : text;
    const auto value = text.getLargeIntValue();

    if (digits.isEmpty() || digits.length() > 10 || ! digits.containsOnly ("0123456789") || value < minimum || value > maximum)
        throw HostError (what + " must be a whole number from " + juce::String (minimum) + " to " + juce::String (maximum)
                         + ", not '" + text + "'");

    return static_cast<int> (value);
}

double parseNumber (const juce::String& text, const juce::String& what, double minimum, double maximum)
{
    // Trimmed, so the end-of-text check below accepts surrounding spaces.
    const auto utf8 = text.trim().toStdString();
    char* end = nullptr;
    errno = 0;
    const auto value = std::strtod (utf8.c_str(), &end);

    // strtod must consume everything: "3.5k" and the empty string fail. errno catches overflow,
    // and isfinite rules out "inf" and "nan".
    const auto wholeTextRead = ! utf8.empty() && end == utf8.c_str() + utf8.size();

    if (! wholeTextRead || errno != 0 || ! std::isfinite (value) || value < minimum || value > maximum)
        throw HostError (what + " must be a number from " + juce::String (minimum) + " to " + juce::String (maximum)
                         + ", not '" + text + "'");

    return value;
}

juce::Point<int> parseSize (const juce::String& text, const juce::String& what, int maximum)
{
    // Either case of x works, as in "640X480". A result of -1 (no x) or 0 (nothing before it) is
    // rejected. "640x" fails later, on its empty height.
    const auto separator = text.indexOfIgnoreCase ("x");

    if (separator <= 0)
        throw HostError (what + " must look like 640x480, not '" + text + "'");

    return { parseInteger (text.substring (0, separator), what + " width", 1, maximum),
             parseInteger (text.substring (separator + 1), what + " height", 1, maximum) };
}
} // namespace orvalen::host
