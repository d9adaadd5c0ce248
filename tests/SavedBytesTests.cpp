/*  The checks that saved bytes pass before JUCE's readers see them: UTF-8 text, the
    nesting of XML elements, and the binary tree form of the wrapper's private data.
*/
#include "Utf8.h"
#include "ValueTreeBytes.h"
#include "XmlText.h"

#include <juce_data_structures/juce_data_structures.h>

#include <gtest/gtest.h>

namespace
{
// Serialised by JUCE's own writer, so the bytes are exactly those a saved state holds.
std::vector<unsigned char> bytesOf (const juce::ValueTree& tree)
{
    juce::MemoryOutputStream out;
    tree.writeToStream (out);
    const auto* data = static_cast<const unsigned char*> (out.getData());
    return { data, data + out.getDataSize() };
}

/** The wrapper's private tree as a saved state holds it. */
std::vector<unsigned char> privateTree()
{
    return bytesOf (juce::ValueTree ("JUCEPrivateData", { { "Bypass", true } }));
}

bool isWellFormed (const std::vector<unsigned char>& bytes)
{
    return orvalen::isWellFormedValueTree (bytes.data(), bytes.size());
}

/** The private tree's bytes with those after its type name ("JUCEPrivateData\0") replaced. */
std::vector<unsigned char> privateTreeWithBody (std::vector<unsigned char> body)
{
    auto bytes = privateTree();
    // Keeps only the 16 bytes of the type name and its terminator. body must then supply
    // everything after it, counts included.
    bytes.resize (16);
    bytes.insert (bytes.end(), body.begin(), body.end());
    return bytes;
}
} // namespace

TEST (SavedBytes, Utf8)
{
    struct Case
    {
        const char* name;
        std::string text;
        bool valid;
    };

    // The empty string counts as valid. Each invalid case breaks a single rule, named by its case.
    const Case cases[] {
        { "empty", "", true },
        { "ASCII", "<PARAM id=\"amount\"/>", true },
        { "two, three and four bytes", "gr\xc3\xbcn \xe2\x99\xaa \xf0\x9d\x84\x9e", true },
        { "the highest code point", "\xf4\x8f\xbf\xbf", true },
        { "stray continuation bytes", "0.5A\xa3\xa6", false },
        { "a lone continuation byte", "\x80", false },
        { "a sequence cut off by the end", "\xe2\x82", false },
        { "a sequence cut off by ASCII", "\xe2\x82" "A", false },
        { "an overlong slash", "\xc0\xaf", false },
        { "an overlong three-byte form", "\xe0\x80\xaf", false },
        { "a surrogate", "\xed\xa0\x80", false },
        { "above U+10FFFF", "\xf4\x90\x80\x80", false },
        { "a five-byte lead", "\xf8\x88\x80\x80\x80", false },
        { "0xFF", "\xff", false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (orvalen::isValidUtf8 (c.text), c.valid) << c.name;
}

TEST (SavedBytes, XmlTextJuceCanRead)
{
    // Builds depth opening tags of 9 characters each, then inside, then as many closing tags.
    const auto nested = [] (int depth, const std::string& inside = {})
    {
        std::string text;

        for (int i = 0; i < depth; ++i)
            text += "<a x=\"1\">";

        text += inside;

        for (int i = 0; i < depth; ++i)
            text += "</a>";

        return text;
    };

    std::string manySiblings = "<Tessary>";

    // Each element is 32 characters, so 1800 of them plus the root tags come to 57619 bytes, under
    // the 65536 of 64 KiB.
    for (int i = 0; i < 1800; ++i)
        manySiblings += "<PARAM id=\"amount\" value=\"0.5\"/>";

    struct Case
    {
        const char* name;
        std::string text;
        bool safe;
    };

    // Taken together, the cases expect text up to 64 KiB and nesting up to 64 levels to pass, and
    // anything beyond to fail.
    const Case cases[] {
        { "a saved state", "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <Tessary><PARAM id=\"amount\" value=\"0.5\"/></Tessary>", true },
        { "1800 siblings, just under 64 KiB", manySiblings + "</Tessary>", true },
        { "over 64 KiB", "<Tessary>" + std::string (64 * 1024, ' ') + "</Tessary>", false },
        { "64 levels", nested (64), true },
        { "64 levels around self-closing elements", nested (63, "<b/><b /><b x='/>'/>"), true },
        { "tags inside quotes, comments and character data",
          nested (60, "<b x=\"<c><c><c><c><c>\"/><!-- <c><c><c><c><c> --><![CDATA[<c><c><c><c><c>]]>"), true },
        { "65 levels", nested (65), false },
        { "65 levels that never close", nested (65).substr (0, 65 * 9), false },
        { "65 levels after closing tags hidden in a comment", "<!-- " + std::string (1000, '/') + "</a></a></a> -->" + nested (65), false },
        { "closing tags before the opening ones", "</a></a></a></a>" + nested (65), false },
        { "malformed UTF-8", "<Tessary a=\"A\xa3\xa6\"/>", false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (orvalen::isSafeToReadAsXml (c.text), c.safe) << c.name;
}

TEST (SavedBytes, TreesJuceWritesAreWellFormed)
{
    // Three bytes, the last of them a zero, so a block with an embedded zero is written too.
    juce::MemoryBlock binary ("\x01\x02\x00", 3);
    juce::Array<juce::var> list { 1, "two", juce::Array<juce::var> { 3.0 } };

    // One property for each kind of var, including void and undefined, plus a nested list and a
    // child that has a child of its own.
    juce::ValueTree everyKind ("Root", { { "int", 7 }, { "int64", (juce::int64) 1 << 40 }, { "yes", true }, { "no", false },
                                         { "double", 0.25 }, { "text", juce::String::fromUTF8 ("gr\xc3\xbcn") }, { "empty", "" },
                                         { "binary", binary }, { "list", list }, { "void", juce::var() },
                                         { "undefined", juce::var::undefined() } });
    everyKind.appendChild (juce::ValueTree ("Child", { { "a", 1 } }, { juce::ValueTree ("Grandchild") }), nullptr);

    EXPECT_TRUE (isWellFormed (privateTree()));
    // The tree with no properties and no children is well formed as well.
    EXPECT_TRUE (isWellFormed (bytesOf (juce::ValueTree ("JUCEPrivateData"))));
    EXPECT_TRUE (isWellFormed (bytesOf (everyKind)));
}

TEST (SavedBytes, DamagedTreesAreNot)
{
    struct Case
    {
        const char* name;
        std::vector<unsigned char> bytes;
    };

    // A complete tree followed by one extra byte must fail: the whole input has to be consumed.
    auto trailingByte = privateTree();
    trailingByte.push_back (0);

    auto badName = privateTree();
    badName[19] = 0xa3;   // the "y" of "Bypass"

    auto deep = bytesOf (juce::ValueTree ("T"));

    // Forty wraps around the innermost T make 41 levels, which the checker must reject.
    for (int level = 0; level < 40; ++level)
    {
        // Wrap in another tree: "T\0", no properties, one child.
        std::vector<unsigned char> parent { 'T', 0, 0, 1, 1 };
        parent.insert (parent.end(), deep.begin(), deep.end());
        deep = parent;
    }

    const Case cases[] {
        { "empty", {} },
        { "a property count of 1.9 billion", privateTreeWithBody ({ 0x04, 0x01, 0x42, 0x79, 0x70 }) },
        { "a child count of 1.9 billion", privateTreeWithBody ({ 0x00, 0x04, 0x01, 0x42, 0x79, 0x70 }) },
        { "a negative property count", privateTreeWithBody ({ 0x81, 0x01, 'B', 0, 0x01, 0x02, 0x00 }) },
        { "a five-byte count", privateTreeWithBody ({ 0x05, 0x01, 0, 0, 0, 0, 'B', 0, 0x01, 0x02, 0x00 }) },
        { "a byte left over", trailingByte },
        { "no type name", { 0, 0, 0 } },
        { "a name that never ends", { 'T', 0, 0x01, 0x01, 'B', 'y', 'p' } },
        { "a name that is not UTF-8", badName },
        { "an empty property name", privateTreeWithBody ({ 0x01, 0x01, 0, 0x01, 0x02, 0x00 }) },
        { "a value longer than the data", privateTreeWithBody ({ 0x01, 0x01, 'B', 0, 0x01, 0x40, 0x08 }) },
        { "an int of the wrong size", privateTreeWithBody ({ 0x01, 0x01, 'B', 0, 0x01, 0x03, 0x01, 7, 0, 0x00 }) },
        { "a string without its zero", privateTreeWithBody ({ 0x01, 0x01, 'B', 0, 0x01, 0x03, 0x05, 'x', 'y', 0x00 }) },
        { "a string that is not UTF-8", privateTreeWithBody ({ 0x01, 0x01, 'B', 0, 0x01, 0x05, 0x05, 'A', 0xa3, 0xa6, 0, 0x00 }) },
        { "an array whose items overrun it", privateTreeWithBody ({ 0x01, 0x01, 'B', 0, 0x01, 0x02, 0x07, 0x01, 0x01, 0x00, 0x00 }) },
        { "children nested 41 deep", deep },
    };

    for (const auto& c : cases)
        EXPECT_FALSE (isWellFormed (c.bytes)) << c.name;

    const auto whole = privateTree();

    // Every proper prefix of a valid tree, from zero bytes up, must be rejected.
    for (size_t length = 0; length < whole.size(); ++length)
        EXPECT_FALSE (orvalen::isWellFormedValueTree (whole.data(), length)) << "cut to " << length << " bytes";
}
