/*  The component's saved state: its byte layout, and what a fresh instance
    restores from it, whole or damaged.
*/
#include "BundleUnderTest.h"
#include "CallTimeLimit.h"
#include "StateLayout.h"

#include <gtest/gtest.h>

namespace
{
using namespace Steinberg;
using namespace state_layout;
using bundle_test::ParameterIds::amount;
using bundle_test::ParameterIds::bypass;
using bundle_test::ParameterIds::frequency;
using bundle_test::ParameterIds::pinch;
using orvalen::host::RawPlugin;

// Also checked after restoring, within 1e-6 rather than exactly.
constexpr double savedAmount = 0.25;

/** A state saved with the bypass on and the amount at 0.25. */
std::vector<char> saveBypassedState()
{
    // A fresh instance each time, so the state holds only these two settings over the defaults.
    RawPlugin plugin (bundle_test::getFactory());
    plugin.setParameters ({ { amount, savedAmount }, { bypass, 1.0 } });
    return bundle_test::toBytes (plugin.saveState());
}

/** The parameters of a fresh instance after it loaded the bytes, and before. */
struct LoadOutcome
{
    // Indexed as readAllParameters orders them; the tests treat the last entry as the bypass.
    std::vector<double> before, after;
};

LoadOutcome loadIntoFreshInstance (const std::vector<char>& state)
{
    RawPlugin plugin (bundle_test::getFactory());
    // Read before loading so that an unchanged vector afterwards shows that nothing was restored.
    const auto before = bundle_test::readAllParameters (plugin);
    plugin.loadState (bundle_test::toBlock (state));
    return { before, bundle_test::readAllParameters (plugin) };
}

/** The parts of a state saved with the bypass on at amount 1, frequency 0.5 and pinch 0.5. */
StateParts saveStrongSettings()
{
    RawPlugin plugin (bundle_test::getFactory());
    plugin.setParameters ({ { amount, 1.0 }, { frequency, 0.5 }, { pinch, 0.5 }, { bypass, 1.0 } });
    // Dereferenced unchecked: split must succeed on a state the plug-in has just saved, and the
    // tests that edit parts build on that.
    return *split (bundle_test::toBytes (plugin.saveState()));
}

/** Loads the state into a fresh instance within the time limit a host can bear. */
LoadOutcome loadPromptlyIntoFreshInstance (const std::vector<char>& state, const std::string& description)
{
    LoadOutcome outcome;
    // The lambda writes outcome by reference; description labels the call for the time limit's
    // report.
    bundle_test::callWithinTimeLimit (description, [&] { outcome = loadIntoFreshInstance (state); });
    return outcome;
}

struct TreeSizeCase
{
    const char* name;
    // Takes the state's full size and returns the tree size to write into its size field.
    juce::uint64 (*treeSizeFor) (juce::uint64 stateSize);
};

// Each claims a wrapper's block larger than the state it ends.
const TreeSizeCase oversizedTrees[] {
    { "the whole state", [] (juce::uint64 size) { return size; } },
    { "one byte too many", [] (juce::uint64 size) { return size - blockOverhead + 1; } },
    { "2^63", [] (juce::uint64) { return juce::uint64 { 1 } << 63; } },
    { "2^64 - 1", [] (juce::uint64) { return ~juce::uint64 { 0 }; } }
};
} // namespace

TEST (State, IsTheProcessorsXmlThenTheWrappersBlock)
{
    // A default instance's state; the size assertion below guards every fixed offset read after
    // it.
    const auto state = bundle_test::toBytes (RawPlugin (bundle_test::getFactory()).saveState());
    ASSERT_GE (state.size(), blobOverhead + blockOverhead);

    EXPECT_EQ (std::string (state.data(), magicSize), xmlMagic);

    const auto xmlLength = readUint32 (state, lengthFieldOffset);
    ASSERT_LE (blobOverhead + xmlLength + blockOverhead, state.size());

    const std::string xml (state.data() + xmlOffset, xmlLength);
    // rfind starting at position 0 returns 0 only when the XML begins with this prefix.
    EXPECT_EQ (xml.rfind ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <Tessary>", 0), 0u) << xml;
    EXPECT_EQ (xml.find_first_of ("\r\n"), std::string::npos) << "the XML is one line";
    EXPECT_EQ (state[xmlOffset + xmlLength], 0);

    // The lead-in begins right after the XML's terminating zero, at 9 + xmlLength.
    const auto leadIn = state.begin() + static_cast<std::ptrdiff_t> (blobOverhead + xmlLength);
    EXPECT_TRUE (std::all_of (leadIn, leadIn + leadInSize, [] (char c) { return c == 0; }));

    const auto treeSize = readUint64 (state, sizeFieldOffset (state));
    // Exact equality: no stray bytes may lie between or after the parts.
    EXPECT_EQ (state.size(), blobOverhead + xmlLength + blockOverhead + treeSize);
    EXPECT_TRUE (endsWithMarker (state));

    const auto parts = split (state);
    ASSERT_TRUE (parts.has_value());
    const auto tree = juce::ValueTree::readFromData (parts->privateTree.data(), parts->privateTree.size());
    // The tree's type is the marker text itself.
    EXPECT_EQ (tree.getType().toString(), privateDataMarker);
    EXPECT_TRUE (tree.hasProperty ("Bypass"));
}

TEST (State, RestoresBypassAndParametersInAFreshInstance)
{
    RawPlugin plugin (bundle_test::getFactory());
    const auto defaults = bundle_test::readAllParameters (plugin);

    EXPECT_EQ (plugin.loadState (bundle_test::toBlock (saveBypassedState())), kResultOk);
    const auto restored = bundle_test::readAllParameters (plugin);

    EXPECT_NEAR (plugin.getParameterValue (amount), savedAmount, 1.0e-6);
    EXPECT_EQ (plugin.getParameterValue (bypass), 1.0);
    // Indices 1 and 2 stay at their defaults because saveBypassedState set only the amount and the
    // bypass.
    EXPECT_EQ (restored[1], defaults[1]) << "frequency";
    EXPECT_EQ (restored[2], defaults[2]) << "pinch";
}

TEST (State, RestoresTheBypassWhenTheProcessorPartIsDamaged)
{
    auto state = saveBypassedState();
    // Overwriting the magic damages only the blob; the wrapper's block at the end is intact, so
    // its bypass should still be restored.
    std::copy_n ("XXXX", magicSize, state.begin());

    const auto outcome = loadIntoFreshInstance (state);

    EXPECT_EQ (outcome.after.back(), 1.0) << "bypass";

    // Only the effect parameters are compared, which leaves out the bypass at the end.
    for (size_t i = 0; i < std::size (bundle_test::effectParameters); ++i)
        EXPECT_EQ (outcome.after[i], outcome.before[i]) << "parameter " << i;
}

TEST (State, RestoresNothingWhenTheWrappersBlockClaimsMoreThanThereIs)
{
    const auto saved = saveBypassedState();

    for (const auto& testCase : oversizedTrees)
    {
        SCOPED_TRACE (testCase.name);

        auto state = saved;
        // Only the size field changes: "one byte too many" claims size - 30 while at most size -
        // 31 fits, so processorBlob rejects it.
        writeUint64 (state, sizeFieldOffset (state), testCase.treeSizeFor (state.size()));

        const auto outcome = loadIntoFreshInstance (state);
        // Not even the bypass may change.
        EXPECT_EQ (outcome.after, outcome.before);
    }
}

TEST (State, RestoresNothingFromAMarkerWithoutRoomForItsBlock)
{
    // From the marker and its size field alone, up to one byte short of the block's lead-in.
    for (auto length = markerSize + sizeFieldSize; length < blockOverhead; ++length)
    {
        SCOPED_TRACE ("length " + std::to_string (length));

        // Lengths 23 to 30 hold the size field and marker (8 + 15) but fall short of blockOverhead
        // (31).
        std::vector<char> state (length, 'x');
        // A claimed tree of zero bytes, so the block fails to fit only because the lead-in has no
        // room.
        writeUint64 (state, sizeFieldOffset (state), 0);
        std::copy_n (privateDataMarker, markerSize, state.end() - static_cast<std::ptrdiff_t> (markerSize));

        RawPlugin plugin (bundle_test::getFactory());
        // Non-default values go in before loading, so a load that reset anything would show.
        plugin.setParameters ({ { amount, savedAmount }, { bypass, 1.0 } });
        const auto before = bundle_test::readAllParameters (plugin);

        plugin.loadState (bundle_test::toBlock (state));
        EXPECT_EQ (bundle_test::readAllParameters (plugin), before);
    }
}

TEST (State, MalformedUtf8InTheXmlRestoresOnlyTheBypass)
{
    // Each of these made JUCE's XML reader loop for ever.
    const std::pair<std::string, std::string> insertions[] {
        { "id=\"frequency\" value=\"0.5", "A\xa3\xa6" },
        { "id=\"freq", "A\xa3\xa6" },
        { "<Tessary", " a=\"A\xa3\xa6\"" },
    };

    for (const auto& [place, bytes] : insertions)
    {
        SCOPED_TRACE (place);

        auto parts = saveStrongSettings();
        const auto at = parts.xml.find (place);
        ASSERT_NE (at, std::string::npos);
        // The bytes go straight after the located text: inside a value, inside an attribute name,
        // or as a new attribute of the root tag.
        parts.xml.insert (at + place.size(), bytes);

        // join writes the new XML length, so only the XML's content is malformed, not the layout.
        const auto outcome = loadPromptlyIntoFreshInstance (join (parts), "malformed UTF-8 after " + place);

        EXPECT_EQ (outcome.after.back(), 1.0) << "bypass";

        for (size_t i = 0; i < std::size (bundle_test::effectParameters); ++i)
            EXPECT_EQ (outcome.after[i], outcome.before[i]) << "parameter " << i;
    }
}

TEST (State, ADamagedPrivateTreeRestoresOnlyTheProcessorsPart)
{
    struct Case
    {
        const char* name;
        std::vector<unsigned char> countsAfterTheType;   // what replaces the property count
    };

    // The tree is "JUCEPrivateData", its zero, the property count (01 01), then "Bypass".
    const Case cases[] {
        { "a property count of 1.9 billion", { 0x04, 0x01, 0x42, 0x79, 0x70 } },
        { "a negative property count", { 0x81, 0x01 } },
        { "a count of five bytes", { 0x05, 0x01, 0x00, 0x00, 0x00, 0x00 } },
        { "two properties where there is one", { 0x01, 0x02 } },
    };

    const auto saved = saveStrongSettings();
    // Offset 16: the 15 marker bytes plus the zero ending the type name.
    const auto countOffset = std::strlen (privateDataMarker) + 1;
    // Confirms the saved tree matches the layout the cases assume before editing it.
    ASSERT_EQ (saved.privateTree[countOffset], 0x01);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        auto parts = saved;
        auto count = parts.privateTree.begin() + static_cast<std::ptrdiff_t> (countOffset);
        // erase returns an iterator to where the two count bytes were, and the insert starts
        // there.
        count = parts.privateTree.erase (count, count + 2);
        parts.privateTree.insert (count, c.countsAfterTheType.begin(), c.countsAfterTheType.end());

        // join writes the damaged tree's actual size, so the wrapper's block still fits the state.
        const auto outcome = loadPromptlyIntoFreshInstance (join (parts), c.name);

        // Order is amount, frequency, pinch, bypass; the bypass keeps the fresh instance's value
        // because the private tree cannot be read.
        EXPECT_EQ (outcome.after, (std::vector<double> { 1.0, 0.5, 0.5, outcome.before.back() }))
            << "the processor's values, and the bypass as it was";
    }
}
