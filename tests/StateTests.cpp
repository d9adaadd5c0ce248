/*
 * Builds state blobs by hand in the layout the processor writes (four magic bytes, a 32-bit
 * length, XML text behind a fixed header, a zero byte) and feeds them to setStateInformation.
 * Restored starts each processor away from the defaults, so a restore that changes nothing can be
 * told apart from one that resets. Tests compare the live parameter values and the XML a new save
 * writes. They cover the exact default bytes, the length arithmetic, round trips, damaged input
 * that must change nothing, per-value snapping, clamping and defaults, missing and unknown
 * elements, and how a restore interacts with audio already run.
 */
#include "ProcessorHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <optional>

using namespace orvalen::test;

namespace
{
// This 39-byte head starts every blob's text and is counted in its length field.
const char* const kXmlHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> ";

/** A state blob as the processor writes it: magic, text length, XML text, a zero byte.
    The XML is taken as raw bytes, so that it can hold malformed UTF-8.
*/
juce::MemoryBlock makeBlobFromBytes (const std::string& xml, std::optional<juce::int32> lengthField = {})
{
    const auto text = kXmlHead + xml;
    // The length covers head and XML but not the trailing zero. A 100-byte XML gives a length of
    // 139 and a blob of 4 + 4 + 139 + 1 = 148 bytes.
    const auto length = (juce::int32) text.size();

    juce::MemoryOutputStream out;
    out.write ("VC2!", 4);
    // lengthField lets a case write a length that disagrees with the text. MemoryOutputStream
    // writes it little-endian.
    out.writeInt (lengthField.value_or (length));
    out.write (text.data(), text.size());
    out.writeByte (0);
    return out.getMemoryBlock();
}

juce::MemoryBlock makeBlob (const juce::String& xml, std::optional<juce::int32> lengthField = {})
{
    return makeBlobFromBytes (xml.toStdString(), lengthField);
}

juce::String param (const char* id, const char* value)
{
    return juce::String ("<PARAM id=\"") + id + "\" value=\"" + value + "\"/>";
}

/** A processor moved away from the defaults, so that "nothing changed" can be seen. */
struct Restored
{
    Restored()
    {
        setParameter (processor, "amount", 0.7f);
        setParameter (processor, "frequency", 0.2f);
        setParameter (processor, "pinch", 0.9f);
    }

    void restore (const juce::MemoryBlock& blob)
    {
        processor.setStateInformation (blob.getData(), (int) blob.getSize());
    }

    std::array<float, 3> values()
    {
        return { liveValue (processor, "amount"), liveValue (processor, "frequency"), liveValue (processor, "pinch") };
    }

    juce::String savedXml()
    {
        juce::MemoryBlock saved;
        processor.getStateInformation (saved);
        // Skips the 8 bytes of magic and length and drops the trailing zero. What remains is the
        // head plus the XML.
        return juce::String::fromUTF8 (static_cast<const char*> (saved.getData()) + 8, (int) saved.getSize() - 9);
    }

    TessaryAudioProcessor processor;
};

// The values the Restored constructor sets.
constexpr std::array<float, 3> kMoved { 0.7f, 0.2f, 0.9f };

void expectValues (const std::array<float, 3>& actual, const std::array<float, 3>& expected, const std::string& what)
{
    for (size_t i = 0; i < 3; ++i)
        EXPECT_NEAR (actual[i], expected[i], 1e-6f) << what << ", parameter " << i;
}
} // namespace

TEST (State, AtTheDefaultsIsExactlyThisBlob)
{
    TessaryAudioProcessor processor;
    juce::MemoryBlock blob;
    processor.getStateInformation (blob);

    // The default frequency 0.33 is held as a float and written as a double, hence
    // 0.3299999833106995. The byte comparison pins that formatting and the absence of whitespace.
    const juce::String xml = "<Tessary><PARAM id=\"amount\" value=\"0.5\"/>"
                             "<PARAM id=\"frequency\" value=\"0.3299999833106995\"/>"
                             "<PARAM id=\"pinch\" value=\"0.0\"/></Tessary>";

    EXPECT_EQ (blob, makeBlob (xml));
}

TEST (State, LengthFieldPlusNineIsTheBlobSize)
{
    Restored r;

    for (const auto amount : { 0.0f, 0.25f, 1.0f })
    {
        setParameter (r.processor, "amount", amount);
        juce::MemoryBlock blob;
        r.processor.getStateInformation (blob);

        ASSERT_GE (blob.getSize(), 9u);
        // The first four bytes, read little-endian, must be this fixed value.
        EXPECT_EQ (juce::ByteOrder::littleEndianInt (blob.getData()), 0x21324356u);
        // The length field plus 9 must be the whole blob size, for every amount tried.
        EXPECT_EQ (juce::ByteOrder::littleEndianInt (static_cast<const char*> (blob.getData()) + 4) + 9, blob.getSize());
        EXPECT_EQ (static_cast<const char*> (blob.getData())[blob.getSize() - 1], 0);
    }
}

TEST (State, RoundTripRestoresEveryValue)
{
    Restored source;
    juce::MemoryBlock blob;
    source.processor.getStateInformation (blob);

    TessaryAudioProcessor target;
    target.setStateInformation (blob.getData(), (int) blob.getSize());

    expectValues ({ liveValue (target, "amount"), liveValue (target, "frequency"), liveValue (target, "pinch") }, kMoved, "round trip");

    TessaryAudioProcessor defaults;
    // The defaults' blob overwrites blob and is restored over moved values, which must return to
    // 0.5, 0.33 and 0.
    defaults.getStateInformation (blob);
    source.restore (blob);
    expectValues (source.values(), { 0.5f, 0.33f, 0.0f }, "defaults");
}

TEST (State, DamagedOrForeignDataChangesNothing)
{
    const auto good = makeBlob ("<Tessary>" + param ("amount", "0.1") + "</Tessary>");

    struct Case
    {
        const char* name;
        juce::MemoryBlock data;
    };

    auto wrongMagic = good;
    static_cast<char*> (wrongMagic.getData())[0] = 'X';

    // Every case must leave both the live values and the re-saved XML exactly as they were. For
    // "text ends inside the root", a length of 60 keeps the 39-byte head and only 21 bytes of XML,
    // ending inside the first PARAM's id.
    const Case cases[] = {
        { "empty", {} },
        { "eight bytes", juce::MemoryBlock (good.getData(), 8) },
        { "wrong magic", wrongMagic },
        { "zero length", makeBlob ("<Tessary>" + param ("amount", "0.1") + "</Tessary>", 0) },
        { "negative length", makeBlob ("<Tessary>" + param ("amount", "0.1") + "</Tessary>", -5) },
        { "text ends inside the root", makeBlob ("<Tessary>" + param ("amount", "0.1") + "</Tessary>", 60) },
        { "not xml", makeBlob ("amount=0.1") },
        { "other root", makeBlob ("<Other>" + param ("amount", "0.1") + "</Other>") },
        { "root with a prefix", makeBlob ("<TessaryX>" + param ("amount", "0.1") + "</TessaryX>") },
        // Malformed UTF-8, some of which makes JUCE's XML reader loop for ever.
        { "stray continuation bytes in a value", makeBlobFromBytes (std::string ("<Tessary><PARAM id=\"amount\" value=\"0.1A\xa3\xa6\"/></Tessary>")) },
        { "stray continuation bytes in an id", makeBlobFromBytes (std::string ("<Tessary><PARAM id=\"amountA\xa3\xa6\" value=\"0.1\"/></Tessary>")) },
        { "stray continuation bytes in the root", makeBlobFromBytes (std::string ("<Tessary a=\"A\xa3\xa6\">") + param ("amount", "0.1").toStdString() + "</Tessary>") },
        { "a cut-off sequence", makeBlobFromBytes (std::string ("<Tessary><PARAM id=\"amount\" value=\"0.1\xe2\x82\"/></Tessary>")) },
        { "an overlong form", makeBlobFromBytes (std::string ("<Tessary><PARAM id=\"amount\" value=\"0.1\xc0\xaf\"/></Tessary>")) },
        { "a surrogate", makeBlobFromBytes (std::string ("<Tessary><PARAM id=\"amount\" value=\"0.1\xed\xa0\x80\"/></Tessary>")) },
        // Deep enough to overflow the stack of JUCE's recursive XML reader.
        { "elements nested 100,000 deep", makeBlob ("<Tessary>" + param ("amount", "0.1") + juce::String::repeatedString ("<a>", 100000)
                                                    + juce::String::repeatedString ("</a>", 100000) + "</Tessary>") },
    };

    for (const auto& c : cases)
    {
        Restored r;
        const auto before = r.savedXml();
        r.restore (c.data);

        expectValues (r.values(), kMoved, c.name);
        EXPECT_EQ (r.savedXml(), before) << c.name;
    }
}

TEST (State, RestoresWhatTheTreeSays)
{
    struct Case
    {
        const char* name;
        juce::MemoryBlock data;
        std::array<float, 3> expected;
    };

    // all writes one PARAM for each of the three parameters.
    const auto all = [] (const char* a, const char* f, const char* p)
    { return "<Tessary>" + param ("amount", a) + param ("frequency", f) + param ("pinch", p) + "</Tessary>"; };

    // Parameters a case does not set keep their moved values, 0.2 and 0.9. Per these expectations,
    // values snap to a 0.01 grid (0.337 to 0.34), clamp to 0..1, and NaN, infinities or a missing
    // value give the default. A duplicate's later value wins, and an oversized length is cut to
    // the data.
    const Case cases[] = {
        { "plain values", makeBlob (all ("0.25", "0.75", "0.5")), { 0.25f, 0.75f, 0.5f } },
        { "root in other letter case", makeBlob ("<tessary>" + param ("amount", "0.25") + "</tessary>"), { 0.25f, 0.2f, 0.9f } },
        { "off the grid snaps", makeBlob (all ("0.337", "0.004", "0.996")), { 0.34f, 0.0f, 1.0f } },
        { "outside the range clamps", makeBlob (all ("-5", "7", "1e30")), { 0.0f, 1.0f, 1.0f } },
        { "missing value returns to the default",
          makeBlob ("<Tessary><PARAM id=\"amount\"/>" + param ("frequency", "0.1") + "</Tessary>"), { 0.5f, 0.1f, 0.9f } },
        { "nan returns to the default", makeBlob (all ("nan", "0.1", "0.1")), { 0.5f, 0.1f, 0.1f } },
        { "infinity returns to the default", makeBlob (all ("0.1", "inf", "-inf")), { 0.1f, 0.33f, 0.0f } },
        { "a later duplicate wins",
          makeBlob ("<Tessary>" + param ("amount", "0.1") + param ("amount", "0.6") + "</Tessary>"), { 0.6f, 0.2f, 0.9f } },
        { "length larger than the data is cut to the data", makeBlob (all ("0.25", "0.75", "0.5"), 100000), { 0.25f, 0.75f, 0.5f } },
        { "well-formed text beyond ASCII",
          makeBlobFromBytes (std::string ("<Tessary><Note text=\"gr\xc3\xbcn \xe2\x99\xaa \xf0\x9d\x84\x9e\"/>")
                    + param ("amount", "0.25").toStdString() + "</Tessary>"), { 0.25f, 0.2f, 0.9f } },
    };

    for (const auto& c : cases)
    {
        Restored r;
        r.restore (c.data);
        expectValues (r.values(), c.expected, c.name);

        // Whatever the input, every restored value must be finite and inside 0..1.
        for (const auto value : r.values())
            EXPECT_TRUE (std::isfinite (value) && value >= 0.0f && value <= 1.0f) << c.name;
    }
}

TEST (State, MissingParameterKeepsItsValueAndGainsAnElement)
{
    Restored r;
    r.restore (makeBlob ("<Tessary>" + param ("amount", "0.25") + param ("frequency", "0.5") + "</Tessary>"));

    expectValues (r.values(), { 0.25f, 0.5f, 0.9f }, "pinch missing");

    // The state tree gains pinch as a third child holding the kept 0.9f, which the save then
    // writes as 0.8999999761581421.
    const auto tree = r.processor.parameters.copyState();
    ASSERT_EQ (tree.getNumChildren(), 3);
    EXPECT_EQ (tree.getChild (2).getProperty ("id").toString(), "pinch");
    EXPECT_TRUE (r.savedXml().contains ("<PARAM id=\"pinch\" value=\"0.8999999761581421\"/>"));
}

TEST (State, UnknownElementStaysAndIsWrittenBack)
{
    Restored r;
    r.restore (makeBlob ("<Tessary>" + param ("amount", "0.25") + param ("colour", "green")
                         + param ("frequency", "0.5") + param ("pinch", "0.0") + "</Tessary>"));

    expectValues (r.values(), { 0.25f, 0.5f, 0.0f }, "unknown element");
    EXPECT_TRUE (r.savedXml().contains ("<PARAM id=\"colour\" value=\"green\"/>"));
    // Three parameters plus the unknown colour element.
    EXPECT_EQ (r.processor.parameters.copyState().getNumChildren(), 4);
}

TEST (State, WhatARestoreReadsIsWhatTheNextSaveWrites)
{
    // One element carries two value attributes. Whichever one the restore takes, a save and a
    // second restore must reproduce it.
    const auto damaged = makeBlob ("<Tessary><PARAM id=\"amount\" value=\"0.25\" value=\"0.7\"/>" + param ("frequency", "0.5")
                                   + param ("pinch", "0.1") + "</Tessary>");
    Restored first;
    first.restore (damaged);

    juce::MemoryBlock saved;
    first.processor.getStateInformation (saved);
    Restored second;
    second.restore (saved);

    expectValues (second.values(), first.values(), "restored from what was saved");
}

TEST (State, ARestoreBeforeTheFirstBlockSoundsFromTheFirstSampleAndOneAfterItGlides)
{
    Restored source;
    setParameter (source.processor, "amount", 1.0f);
    setParameter (source.processor, "frequency", 0.6f);
    juce::MemoryBlock blob;
    source.processor.getStateInformation (blob);

    // Seeded noise, so every render processes the same 2048 samples in a single block.
    juce::AudioBuffer<float> noise (2, 2048);
    juce::Random random (7);

    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < noise.getNumSamples(); ++i)
            noise.setSample (channel, i, random.nextFloat() - 0.5f);

    enum class Restore { beforePreparing, beforeTheFirstBlock, afterAnEmptyBlock };

    // Each render uses a fresh processor and its own copy of the noise.
    const auto render = [&] (Restore when)
    {
        TessaryAudioProcessor processor;
        juce::MidiBuffer midi;
        juce::AudioBuffer<float> audio (noise);
        juce::AudioBuffer<float> empty (2, 0);

        if (when == Restore::beforePreparing)
            processor.setStateInformation (blob.getData(), (int) blob.getSize());

        processor.prepareToPlay (44100.0, audio.getNumSamples());

        if (when == Restore::afterAnEmptyBlock)
            processor.processBlock (empty, midi);

        if (when != Restore::beforePreparing)
            processor.setStateInformation (blob.getData(), (int) blob.getSize());

        processor.processBlock (audio, midi);
        return audio;
    };

    // Restoring before prepareToPlay sets the starting point, so this render serves as the
    // reference.
    const auto reference = render (Restore::beforePreparing);
    const auto bytes = sizeof (float) * (size_t) noise.getNumSamples();

    // memcmp compares the exact bits of both channels, not values within a tolerance.
    const auto sameAsReference = [&] (const juce::AudioBuffer<float>& audio)
    {
        return std::memcmp (audio.getReadPointer (0), reference.getReadPointer (0), bytes) == 0
            && std::memcmp (audio.getReadPointer (1), reference.getReadPointer (1), bytes) == 0;
    };

    // A restore after preparing but before any block must match the reference bit for bit. After
    // an empty block has run, the same restore glides, so the output differs.
    EXPECT_TRUE (sameAsReference (render (Restore::beforeTheFirstBlock)));
    EXPECT_FALSE (sameAsReference (render (Restore::afterAnEmptyBlock))) << "a restore once audio has run glides";
}
