/*  Damaged and hostile states handed to IComponent::setState, made from the
    plug-in's own saved state by a seeded generator. Whatever arrives, the plug-in
    must neither crash nor hang and must keep every parameter a finite number from
    0 to 1; what fails the basic validity checks must change no effect parameter,
    and a state whose wrapper's block does not fit in it must change nothing.
    Afterwards, what it saves must bring another instance to the same values.

    Every call must return within the time a host can bear, and the slowest is
    printed. The seed is printed; ORVALEN_FUZZ_SEED runs another one, and
    ORVALEN_FUZZ_COUNT another number of inputs.
*/
#include "BundleUnderTest.h"
#include "CallTimeLimit.h"
#include "StateLayout.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <iostream>
#include <random>

namespace
{
using namespace state_layout;
using orvalen::host::RawPlugin;
namespace Ids = bundle_test::ParameterIds;

// Used when ORVALEN_FUZZ_SEED is unset; StateMutator draws everything from one mt19937_64, so the
// same seed gives the same sequence of inputs.
constexpr std::uint64_t defaultSeed = 0x0c1a55e7f0220001;
constexpr int defaultInputCount = 5000;
// forEachInput stops after this many failing inputs, so that one fault does not fill the log with
// thousands of traces.
constexpr int failuresToShow = 10;

// The wrapper tree's property that changeTree sets to odd values or removes.
const juce::Identifier bypassProperty ("Bypass");

// Texts for a PARAM's value: non-finite, out of range, hex-float, subnormal, padded, with trailing
// junk, empty, and too many digits for any integer type.
const char* const oddValues[] { "nan", "-nan", "inf", "-inf", "1e309", "-1e309", "-5", "5", "abc", "",
                                "0x1p-1", "1e-320", " 0.5 ", "0.5abc", "99999999999999999999" };
// Used both as replacement root tag names (kind 0) and as replacement PARAM ids (kind 5).
const char* const otherRoots[] { "Other", "PARAM", "tessary", "JUCEPrivateData", "Tessary2" };

std::uint64_t chooseSeed()
{
    const auto text = juce::SystemStats::getEnvironmentVariable ("ORVALEN_FUZZ_SEED", {});
    // A variable that is set but cannot be parsed gives getLargeIntValue's result of 0, not the
    // default seed.
    return text.isEmpty() ? defaultSeed : static_cast<std::uint64_t> (text.getLargeIntValue());
}

int chooseInputCount()
{
    const auto text = juce::SystemStats::getEnvironmentVariable ("ORVALEN_FUZZ_COUNT", {});
    // Clamped to at least one, so a zero, negative or unparsable count still runs one input.
    return text.isEmpty() ? defaultInputCount : std::max (1, text.getIntValue());
}

//==============================================================================
/** Makes damaged states: some changes to the XML or the wrapper's tree before the
    state is put together, then some changes to its bytes.
*/
class StateMutator
{
public:
    // Every input starts from a copy of the base parts, so changes never build up from one input
    // to the next.
    StateMutator (StateParts baseState, std::uint64_t seed) : base (std::move (baseState)), random (seed) {}

    /** The next input, and a description of what was done to it. */
    std::pair<std::vector<char>, juce::String> next()
    {
        auto parts = base;
        juce::StringArray done;

        // Up to two changes to the parts and up to two to the bytes.
        const auto partChanges = pick (0, 2);
        // When no part changes, at least one byte change is drawn, so at least one change is
        // attempted for every input.
        const auto byteChanges = pick (partChanges == 0 ? 1 : 0, 2);

        // Changes that can make the XML or the tree unreadable come last, so that
        // this generator never hands such bytes to JUCE's readers itself.
        std::vector<int> kinds;

        // Kinds run from 0 to 8: kinds 0 to 5 edit the parsed XML, kind 6 rewrites the tree's
        // Bypass, and kinds 7 and 8 are raw edits that can leave the XML or the tree unreadable.
        for (int i = 0; i < partChanges; ++i)
            kinds.push_back (pick (0, lastPartChange));

        // Sorting puts kinds 7 and 8 after every kind that parses the XML or reads the tree; a
        // kind drawn twice is applied twice.
        std::sort (kinds.begin(), kinds.end());

        for (const auto kind : kinds)
            done.add (changePart (parts, kind));

        // Byte changes act on the joined state as a whole.
        auto bytes = join (parts);

        for (int i = 0; i < byteChanges; ++i)
            done.add (changeBytes (bytes));

        // The description lists the changes in the order they were made, e.g. "a PARAM removed;
        // bits flipped".
        return { bytes, done.joinIntoString ("; ") };
    }

private:
    int pick (int lowest, int highest)
    {
        // Both bounds are inclusive: pick (0, 2) yields 0, 1 or 2.
        return std::uniform_int_distribution<int> (lowest, highest) (random);
    }

    size_t pickIndex (size_t size)
    {
        // An empty size gives index 0, which every caller here uses only as an insertion point or
        // a cut length, never to read an element.
        return size == 0 ? 0 : std::uniform_int_distribution<size_t> (0, size - 1) (random);
    }

    template <typename Item, size_t size>
    const Item& pickFrom (const Item (&items)[size])
    {
        return items[pickIndex (size)];
    }

    //==========================================================================
    static constexpr int insertStrayUtf8Change = 7;
    static constexpr int inflateTreeCountChange = 8;
    // pick (0, lastPartChange) draws a kind, so no kind above this constant is ever drawn.
    static constexpr int lastPartChange = inflateTreeCountChange;

    juce::String changePart (StateParts& parts, int kind)
    {
        // Kinds 7 and 8 edit the raw text or bytes without parsing them, so they still work after
        // an earlier edit has left either one unreadable.
        if (kind == insertStrayUtf8Change)
            return insertStrayUtf8 (parts.xml);

        if (kind == inflateTreeCountChange)
            return inflateTreeCount (parts.privateTree);

        // Each parse-based kind reparses the current XML text, so edits from earlier kinds in the
        // same input are kept.
        auto xml = juce::parseXML (juce::String::fromUTF8 (parts.xml.data(), static_cast<int> (parts.xml.size())));

        if (xml == nullptr)
            return "xml unreadable";

        const auto params = xml->getNumChildElements();
        // A random child element, or null when the root has none; cases 1, 3, 4 and 5 skip their
        // edit on null but still report it.
        auto* param = params > 0 ? xml->getChildElement (pick (0, params - 1)) : nullptr;
        juce::String done;

        switch (kind)
        {
            case 0:
                xml->setTagName (pickFrom (otherRoots));
                done = "root renamed " + xml->getTagName();
                break;

            case 1:
                if (param != nullptr)
                {
                    auto* copy = new juce::XmlElement (*param);
                    // A value from -2 to 3, so the duplicate can lie below 0, inside the range or
                    // above 1.
                    copy->setAttribute ("value", std::uniform_real_distribution<double> (-2.0, 3.0) (random));
                    xml->addChildElement (copy);
                }
                done = "a PARAM duplicated";
                break;

            case 2:
                xml->removeChildElement (param, true);
                done = "a PARAM removed";
                break;

            case 3:
                if (param != nullptr)
                    param->setAttribute ("value", pickFrom (oddValues));
                done = "a value set to an odd text";
                break;

            case 4:
                if (param != nullptr)
                    param->removeAttribute ("value");
                done = "a value removed";
                break;

            case 5:
                if (param != nullptr)
                    param->setAttribute ("id", pickFrom (otherRoots));
                done = "a PARAM's id changed";
                break;

            default:
                // Kind 6 edits only the tree and leaves the XML as it was, so it returns before
                // the XML is written back.
                parts.privateTree = changeTree (parts.privateTree, done);
                return done;
        }

        // Written back as a single line, replacing the XML text held in the parts.
        parts.xml = xml->toString (juce::XmlElement::TextFormat().singleLine()).toStdString();
        return done;
    }

    /** Malformed UTF-8 at the start or end of a name or a quoted value: continuation
        bytes without a lead, or a lead cut short, after an optional letter.
    */
    juce::String insertStrayUtf8 (std::string& xml)
    {
        // Insertion points: before and after every quote, just after each '<', and just before
        // each '='.
        std::vector<size_t> places;

        for (size_t i = 0; i < xml.size(); ++i)
        {
            if (xml[i] == '"')
                places.insert (places.end(), { i, i + 1 });
            else if (xml[i] == '<')
                places.push_back (i + 1);
            else if (xml[i] == '=')
                places.push_back (i);
        }

        // The stray is an optional 'A', then an optional lead byte from 0xc0 to 0xff, then up to
        // three continuation bytes from 0x80 to 0xbf; all three parts can come out empty, and then
        // the XML is left unchanged.
        std::string stray = pick (0, 1) == 0 ? "A" : "";

        if (pick (0, 1) == 0)
            stray += static_cast<char> (pick (0xc0, 0xff));

        for (auto continuations = pick (0, 3); continuations > 0; --continuations)
            stray += static_cast<char> (pick (0x80, 0xbf));

        // When no place is found, the stray goes at the very start.
        const auto at = places.empty() ? 0 : places[pickIndex (places.size())];
        xml.insert (at, stray);
        return "stray UTF-8 inserted at " + juce::String (at);
    }

    /** The tree's property count (after its type name) or its last count, replaced by
        a huge, negative or malformed one.
    */
    juce::String inflateTreeCount (std::vector<char>& tree)
    {
        // The tree's bytes begin with its type name, ended by a NUL; the property count follows
        // it.
        const auto typeEnd = std::find (tree.begin(), tree.end(), '\0');

        // With no NUL, or nothing after it, the tree is left as it was.
        if (typeEnd == tree.end() || typeEnd + 1 == tree.end())
            return "no count to inflate";

        const auto useLastCount = pick (0, 1) == 0;
        auto at = useLastCount ? tree.end() - 1 : typeEnd + 1;
        // The low seven bits of the property count's first byte are read as the number of bytes
        // after it, so the whole count is one byte longer than that, e.g. 0x01 followed by one
        // byte gives 2; the last count is taken as a single byte.
        const auto oldLength = useLastCount ? 1 : 1 + (static_cast<unsigned char> (*at) & 0x7f);
        // The erase is clamped to the end, so a first byte that claims more bytes than remain
        // removes only what is there.
        at = tree.erase (at, at + std::min<std::ptrdiff_t> (oldLength, tree.end() - at));

        std::vector<char> count;

        switch (pick (0, 2))
        {
            // Three forms: 0x04 followed by four bytes, the last at most 0x7f; a first byte with
            // its high bit set and one byte after it; and a first byte claiming five to 127
            // following bytes with only four written.
            case 0:  count = { 0x04, randomByte(), randomByte(), randomByte(), static_cast<char> (pick (0, 0x7f)) }; break;
            case 1:  count = { static_cast<char> (0x81), randomByte() }; break;
            default: count = { static_cast<char> (pick (0x05, 0x7f)), randomByte(), randomByte(), randomByte(), randomByte() }; break;
        }

        tree.insert (at, count.begin(), count.end());
        return juce::String (useLastCount ? "last" : "property") + " count of the tree inflated";
    }

    char randomByte()
    {
        return static_cast<char> (pick (0, 255));
    }

    std::vector<char> changeTree (const std::vector<char>& treeBytes, juce::String& done)
    {
        // Read from the parts' current tree bytes: only kind 8 can have made them unreadable, and
        // it is sorted after this kind.
        auto tree = juce::ValueTree::readFromData (treeBytes.data(), treeBytes.size());
        // Odd values for Bypass: texts, an integer above 1, a negative integer, infinity and a
        // void var.
        const juce::var oddBypass[] { "nan", "yes", 7, -1, std::numeric_limits<double>::infinity(), juce::var() };

        if (pick (0, 1) == 0)
        {
            tree.setProperty (bypassProperty, pickFrom (oddBypass), nullptr);
            done = "Bypass set to an odd value";
        }
        else
        {
            tree.removeProperty (bypassProperty, nullptr);
            done = "Bypass removed";
        }

        juce::MemoryOutputStream out;
        tree.writeToStream (out);
        const auto* data = static_cast<const char*> (out.getData());
        return { data, data + out.getDataSize() };
    }

    //==========================================================================
    juce::String changeBytes (std::vector<char>& bytes)
    {
        switch (pick (0, 6))
        {
            case 0:
            {
                // A cut length from 0 to one less than the size, so the state always gets shorter
                // unless it is already empty.
                const auto length = pickIndex (bytes.size());
                bytes.resize (length);
                return "cut to " + juce::String (length) + " bytes";
            }

            case 1:
                for (auto flips = pick (1, 8); flips > 0 && ! bytes.empty(); --flips)
                    bytes[pickIndex (bytes.size())] ^= static_cast<char> (1 << pick (0, 7));
                return "bits flipped";

            case 2:
                for (auto writes = pick (1, 8); writes > 0 && ! bytes.empty(); --writes)
                    bytes[pickIndex (bytes.size())] = static_cast<char> (pick (0, 255));
                return "bytes overwritten";

            case 3:
                // Overwrites the first magicSize bytes only when the state is that long; a shorter
                // state is left as it was but still reported as changed.
                if (bytes.size() >= magicSize)
                    for (size_t i = 0; i < magicSize; ++i)
                        bytes[i] = static_cast<char> (pick (0, 255));
                return "magic overwritten";

            case 4:
            {
                // The length field ends before xmlOffset, so a shorter state has no length field
                // to rewrite.
                if (bytes.size() < xmlOffset)
                    return "too short for a length";

                const auto length = static_cast<std::int64_t> (readUint32 (bytes, lengthFieldOffset));
                // Candidates: zero, minus one, the two int32 extremes, one above and one below the
                // current length, and a random int32; each is stored as its unsigned 32-bit
                // pattern, e.g. -1 becomes 0xffffffff.
                const std::int64_t lengths[] { 0, -1, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max(),
                                               length + 1, length - 1, static_cast<std::int32_t> (random()) };
                const auto chosen = pickFrom (lengths);
                writeUint32 (bytes, lengthFieldOffset, static_cast<juce::uint32> (chosen));
                return "length set to " + juce::String (chosen);
            }

            case 5:
            {
                // The size field lies just before the end marker, so both must be present for
                // there to be a field to rewrite.
                if (! endsWithMarker (bytes) || bytes.size() < markerSize + sizeFieldSize)
                    return "no size field";

                const auto offset = sizeFieldOffset (bytes);
                const auto size = static_cast<juce::uint64> (bytes.size());
                const auto treeSize = readUint64 (bytes, offset);
                // Candidates: zero, all ones, the top bit alone, the whole state's size, that size
                // less blockOverhead and one more than that, one above and one below the stored
                // size, and a random 64-bit value.
                const juce::uint64 sizes[] { 0, ~juce::uint64 { 0 }, juce::uint64 { 1 } << 63, size, size - blockOverhead,
                                             size - blockOverhead + 1, treeSize + 1, treeSize - 1, random() };
                const auto chosen = pickFrom (sizes);
                writeUint64 (bytes, offset, chosen);
                // Printed as signed, so all ones shows as -1.
                return "tree size set to " + juce::String (static_cast<juce::int64> (chosen));
            }

            default:
            {
                const auto at = static_cast<std::ptrdiff_t> (pickIndex (bytes.size()));
                const auto count = static_cast<std::ptrdiff_t> (pick (1, 16));

                if (pick (0, 1) == 0)
                {
                    // Inserts 1 to 16 copies of one random byte at a random place.
                    bytes.insert (bytes.begin() + at, static_cast<size_t> (count), static_cast<char> (pick (0, 255)));
                    return "bytes inserted";
                }

                // Removes up to 16 bytes, clamped to the end of the state.
                bytes.erase (bytes.begin() + at, bytes.begin() + std::min (at + count, static_cast<std::ptrdiff_t> (bytes.size())));
                return "bytes removed";
            }
        }
    }

    const StateParts base;
    std::mt19937_64 random;
};

//==============================================================================
/** True when a state fails the checks every loader makes before reading it: its
    processor blob must start with the magic and a positive length, and the
    wrapper's block at its end must lie inside it.
*/
bool isPlainlyInvalid (const std::vector<char>& state)
{
    const auto blob = processorBlob (state);

    // Invalid when processorBlob finds no blob, the blob is too short to hold the magic and the
    // length field, the magic differs, or the length read as a signed 32-bit number is zero or
    // negative, e.g. a stored 0x80000000 reads as the int32 minimum.
    return ! blob.has_value()
        || blob->size() < xmlOffset
        || ! std::equal (xmlMagic, xmlMagic + magicSize, blob->begin())
        || static_cast<std::int32_t> (readUint32 (*blob, lengthFieldOffset)) <= 0;
}

/** The bytes as text, with anything unprintable escaped, for a failure message. */
std::string describeBytes (const std::vector<char>& bytes)
{
    std::string text;

    for (const auto c : bytes)
    {
        const auto byte = static_cast<unsigned char> (c);

        // The backslash is escaped as well, so a literal backslash cannot be mistaken for the
        // start of an escape.
        if (byte >= 0x20 && byte < 0x7f && byte != '\\')
            text += c;
        else
            text += juce::String::formatted ("\\x%02x", byte).toStdString();
    }

    return text;
}

bool isNormalised (double value)
{
    // Both ends are inclusive: exactly 0 or exactly 1 passes.
    return std::isfinite (value) && value >= 0.0 && value <= 1.0;
}

std::vector<double> effectValues (const std::vector<double>& all)
{
    // The first std::size (effectParameters) entries of a readAllParameters result; comparing only
    // these lets a plainly invalid state change the other parameters without failing the check.
    return { all.begin(), all.begin() + static_cast<std::ptrdiff_t> (std::size (bundle_test::effectParameters)) };
}

//==============================================================================
/** Runs the seeded inputs, each into a plug-in that holds the same saved state,
    with every parameter away from its default, just before.
*/
class StateFuzz : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The seed goes to the log and into the test's recorded properties, so a failure can be
        // rerun with ORVALEN_FUZZ_SEED.
        std::cout << "[   SEED   ] state fuzz seed " << seed << " (ORVALEN_FUZZ_SEED chooses another), " << inputCount
                  << " inputs (ORVALEN_FUZZ_COUNT)" << std::endl;
        RecordProperty ("seed", std::to_string (seed));

        // Bypass is set alongside the effect parameters, so the saved base state holds every
        // parameter at a value chosen here.
        plugin.setParameters ({ { Ids::amount, 0.25 }, { Ids::frequency, 0.7 }, { Ids::pinch, 0.4 }, { Ids::bypass, 1.0 } });
        baseState = plugin.saveState();
        // If split cannot take apart the base state, the test stops in SetUp before any input is
        // made from it.
        baseParts = split (bundle_test::toBytes (baseState));
        ASSERT_TRUE (baseParts.has_value());
    }

    /** Calls check (input, parameters before, parameters after) for each input, until
        a few of them have failed. check answers whether the input passed.
    */
    template <typename Check>
    void forEachInput (Check&& check)
    {
        // Each test builds a new mutator from the same seed, so both tests see the same inputs.
        StateMutator mutator (*baseParts, seed);
        std::chrono::steady_clock::duration slowest {};
        int slowestInput = 0;

        for (int input = 0, failures = 0; input < inputCount && failures < failuresToShow; ++input)
        {
            const auto [state, description] = mutator.next();
            const auto name = "input " + std::to_string (input) + " (seed " + std::to_string (seed) + "): "
                              + description.toStdString() + "\ninput: " + describeBytes (state);
            // The trace holds the seed and every byte of the input, so a failing input can be
            // studied without running the generator again.
            SCOPED_TRACE (name);

            // Each input lands on the same base state, so a failure belongs to that input alone
            // and not to one before it.
            ASSERT_EQ (plugin.loadState (baseState), Steinberg::kResultOk);
            const auto before = bundle_test::readAllParameters (plugin);

            const auto start = std::chrono::steady_clock::now();
            // The load's result is ignored: refusing the input is allowed, and only the values it
            // leaves behind are checked.
            bundle_test::callWithinTimeLimit (name, [&] { plugin.loadState (bundle_test::toBlock (state)); });
            const auto took = std::chrono::steady_clock::now() - start;

            if (took > slowest)
            {
                slowest = took;
                slowestInput = input;
            }

            // A failing check counts towards failuresToShow; the loop goes on until that many
            // inputs have failed or all have run.
            if (! check (state, before, bundle_test::readAllParameters (plugin)))
                ++failures;
        }

        // Only reached when the loop ends without a fatal failure, since a failed ASSERT_EQ at the
        // reset returns from this function.
        std::cout << "[  SLOWEST ] of " << inputCount << " inputs, input " << slowestInput << " took "
                  << std::chrono::duration<double, std::milli> (slowest).count() << " ms" << std::endl;
    }

    const std::uint64_t seed = chooseSeed();
    const int inputCount = chooseInputCount();
    // One instance serves every input of a test; reloading the base state before each input is
    // what keeps the inputs apart.
    RawPlugin plugin { bundle_test::getFactory() };
    juce::MemoryBlock baseState;
    // Empty until SetUp splits the base state; forEachInput dereferences it.
    std::optional<StateParts> baseParts;
};
} // namespace

TEST_F (StateFuzz, DamagedStatesLeaveEveryParameterInRange)
{
    forEachInput ([] (const std::vector<char>& state, const std::vector<double>& before, const std::vector<double>& after)
    {
        // Every parameter must end finite and from 0 to 1, whatever the input was.
        const auto inRange = std::all_of (after.begin(), after.end(), isNormalised);
        // Only a plainly invalid state must leave the effect parameters alone; a state that passes
        // those checks may change them.
        const auto keptEffectParameters = ! isPlainlyInvalid (state) || effectValues (after) == effectValues (before);
        // When processorBlob finds no blob, the other parameters must stay as well, so every value
        // must match.
        const auto keptEverything = processorBlob (state).has_value() || after == before;

        EXPECT_TRUE (inRange) << "after loading " << ::testing::PrintToString (after);
        EXPECT_TRUE (keptEffectParameters && keptEverything)
            << "before " << ::testing::PrintToString (before) << ", after " << ::testing::PrintToString (after);

        return inRange && keptEffectParameters && keptEverything;
    });
}

TEST_F (StateFuzz, WhatIsSavedAfterADamagedStateLoadsTheSameValues)
{
    // A second instance that only ever loads the base state and what the fuzzed plug-in saves,
    // never the damaged input itself.
    RawPlugin reloader (bundle_test::getFactory());

    forEachInput ([&] (const std::vector<char>&, const std::vector<double>&, const std::vector<double>& after)
    {
        // Resetting the reloader to the base first means a value that the next state leaves out
        // keeps the base value, not one left from the previous input.
        EXPECT_EQ (reloader.loadState (baseState), Steinberg::kResultOk);
        // What the fuzzed plug-in saves next must carry the values it ended with; the result of
        // this loadState is not checked.
        reloader.loadState (plugin.saveState());
        const auto reloaded = bundle_test::readAllParameters (reloader);

        EXPECT_EQ (reloaded, after) << "the values after loading the input, then those of another instance loading "
                                       "what the plug-in saved next";
        return reloaded == after;
    });
}
