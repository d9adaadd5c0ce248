#include "XmlText.h"

#include "Utf8.h"

#include <algorithm>

namespace orvalen
{
namespace
{
constexpr size_t longestText = 64 * 1024;
constexpr int deepestNesting = 64;

/** Where the text continues after the next terminator from i on, or its end. */
size_t after (std::string_view text, size_t i, std::string_view terminator) noexcept
{
    const auto found = text.find (terminator, i);
    return found == std::string_view::npos ? text.size() : found + terminator.size();
}

bool startsAt (std::string_view text, size_t i, std::string_view prefix) noexcept
{
    return text.substr (i, prefix.size()) == prefix;
}

/** Where a start tag that begins at i ends, past its quoted values, and whether it
    closes itself ("/>").
*/
size_t endOfStartTag (std::string_view text, size_t i, bool& closesItself) noexcept
{
    closesItself = false;

    for (char quote = 0; i < text.size(); ++i)
    {
        const auto c = text[i];

        if (quote != 0)
            quote = c == quote ? 0 : quote;
        else if (c == '"' || c == '\'')
            quote = c;
        else if (c == '>')
            return i + 1;
        else if (startsAt (text, i, "/>"))
        {
            closesItself = true;
            return i + 2;
        }
    }

    return text.size();
}

/** The deepest nesting of elements, counted from the tags alone: text, comments,
    character data, declarations and quoted attribute values open and close nothing.
    A tag that never ends still counts.
*/
int deepestNestingOf (std::string_view text) noexcept
{
    int depth = 0, deepest = 0;

    for (size_t i = text.find ('<'); i < text.size(); i = text.find ('<', i))
    {
        if (startsAt (text, i, "<!--"))
            i = after (text, i, "-->");
        else if (startsAt (text, i, "<![CDATA["))
            i = after (text, i, "]]>");
        else if (startsAt (text, i, "<?"))
            i = after (text, i, "?>");
        else if (startsAt (text, i, "<!"))
            i = after (text, i, ">");
        else if (startsAt (text, i, "</"))
        {
            depth = std::max (0, depth - 1);
            i = after (text, i, ">");
        }
        else
        {
            bool closesItself = false;
            i = endOfStartTag (text, i + 1, closesItself);
            deepest = std::max (deepest, depth + 1);
            depth += closesItself ? 0 : 1;
        }
    }

    return deepest;
}
} // namespace

bool isSafeToReadAsXml (std::string_view text) noexcept
{
    return text.size() <= longestText && isValidUtf8 (text) && deepestNestingOf (text) <= deepestNesting;
}
} // namespace orvalen
