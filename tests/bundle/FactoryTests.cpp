/*  The plug-in factory as a host reads it through the raw interfaces, before
    creating anything: vendor, classes and their IDs, and the answers for class
    indices that do not exist.
*/
#include "BundleUnderTest.h"
#include "Vst3Text.h"

#include <gtest/gtest.h>

namespace
{
using namespace Steinberg;
using orvalen::host::fromVst3Text;

// The raw 16 bytes of each class ID, compared byte for byte with what the factory reports.
constexpr std::array<uint8, 16> audioEffectClassId { 0xAB, 0xCD, 0xEF, 0x01, 0x91, 0x82, 0xFA, 0xEB, 0x43, 0x4C, 0x56, 0x53, 0x4F, 0x72, 0x76, 0x6E };
constexpr std::array<uint8, 16> controllerClassId  { 0xAB, 0xCD, 0xEF, 0x01, 0x12, 0x34, 0xAB, 0xCD, 0x43, 0x4C, 0x56, 0x53, 0x4F, 0x72, 0x76, 0x6E };

// A class's category and ID, in the order the factory lists the classes.
struct ExpectedClass
{
    const char* category;
    std::array<uint8, 16> id;
};

const ExpectedClass expectedClasses[] {
    { kVstAudioEffectClass, audioEffectClassId },
    { kVstComponentControllerClass, controllerClassId }
};

/** True when a fixed-width text field holds a zero-terminated text and nothing but
    zeros after it, so no stale bytes reach a host that reads the whole field.
*/
template <typename Char, size_t size>
bool isZeroAfterText (const Char (&field)[size])
{
    // With 0xAB junk after a text, the check fails. Example: "Fx" followed only by zeros passes,
    // but "Fx", a zero, then any 0xAB fails, as does a field with no zero at all.
    const auto* end = std::find (field, field + size, Char {});
    return end != field + size && std::all_of (end, field + size, [] (Char c) { return c == Char {}; });
}

template <typename Info>
bool isAllZero (const Info& info)
{
    // Looks at every byte of the struct, padding included, so a refused call must clear all of it.
    const auto* bytes = reinterpret_cast<const unsigned char*> (&info);
    return std::all_of (bytes, bytes + sizeof (Info), [] (unsigned char b) { return b == 0; });
}

template <typename Info>
Info filledWithJunk()
{
    // Every byte starts at 0xAB, so any field the factory leaves untouched shows up as non-zero.
    Info info;
    std::memset (static_cast<void*> (&info), 0xAB, sizeof (Info));
    return info;
}

// Copies the TUID's 16 bytes into an array that EXPECT_EQ can compare and print.
std::array<uint8, 16> idBytes (const TUID id)
{
    std::array<uint8, 16> bytes {};
    std::memcpy (bytes.data(), id, bytes.size());
    return bytes;
}

/** The checks PClassInfo2 and PClassInfoW share. */
template <typename ClassInfo>
void expectClassInfo (const ClassInfo& info, const ExpectedClass& expected)
{
    EXPECT_EQ (fromVst3Text (info.category), expected.category);
    EXPECT_EQ (idBytes (info.cid), expected.id);
    EXPECT_EQ (info.cardinality, PClassInfo::kManyInstances);
    EXPECT_EQ (fromVst3Text (info.name), "ORVALEN");
    EXPECT_EQ (info.classFlags, 0u);
    EXPECT_EQ (fromVst3Text (info.subCategories), "Fx");
    EXPECT_EQ (fromVst3Text (info.vendor), "Calvessa");
    EXPECT_EQ (fromVst3Text (info.version), "1.0.0");
    EXPECT_EQ (fromVst3Text (info.sdkVersion), kVstVersionString);

    for (const auto zeroTerminated : { isZeroAfterText (info.category), isZeroAfterText (info.name),
                                       isZeroAfterText (info.subCategories), isZeroAfterText (info.vendor),
                                       isZeroAfterText (info.version), isZeroAfterText (info.sdkVersion) })
        EXPECT_TRUE (zeroTerminated);
}

// These query the factory for its newer interfaces; each result is null when the factory does not
// offer that interface.
IPtr<IPluginFactory2> getFactory2()   { return FUnknownPtr<IPluginFactory2> (&bundle_test::getFactory()); }
IPtr<IPluginFactory3> getFactory3()   { return FUnknownPtr<IPluginFactory3> (&bundle_test::getFactory()); }
} // namespace

TEST (Factory, NamesTheVendorAndUnicodeOnly)
{
    auto info = filledWithJunk<PFactoryInfo>();
    // The call must overwrite the junk in every field, including the unused url and email.
    ASSERT_EQ (bundle_test::getFactory().getFactoryInfo (&info), kResultOk);

    EXPECT_EQ (fromVst3Text (info.vendor), "Calvessa");
    EXPECT_EQ (fromVst3Text (info.url), "");
    EXPECT_EQ (fromVst3Text (info.email), "");
    // The Unicode flag is the only flag set.
    EXPECT_EQ (info.flags, PFactoryInfo::kUnicode);

    EXPECT_TRUE (isZeroAfterText (info.vendor));
    EXPECT_TRUE (isZeroAfterText (info.url));
    EXPECT_TRUE (isZeroAfterText (info.email));
}

TEST (Factory, OffersTheEffectAndItsController)
{
    auto& factory = bundle_test::getFactory();
    const auto factory2 = getFactory2();
    const auto factory3 = getFactory3();

    // Exactly as many classes as expected and both newer interfaces present, before the loop
    // indexes expectedClasses and dereferences them.
    ASSERT_EQ (factory.countClasses(), static_cast<int32> (std::size (expectedClasses)));
    ASSERT_NE (factory2, nullptr);
    ASSERT_NE (factory3, nullptr);

    for (int32 index = 0; index < factory.countClasses(); ++index)
    {
        SCOPED_TRACE ("class " + std::to_string (index));
        const auto& expected = expectedClasses[index];

        // Each class is checked through the basic, version 2 and Unicode queries; the last two
        // share expectClassInfo.
        auto basic = filledWithJunk<PClassInfo>();
        ASSERT_EQ (factory.getClassInfo (index, &basic), kResultOk);
        EXPECT_EQ (fromVst3Text (basic.category), expected.category);
        EXPECT_EQ (idBytes (basic.cid), expected.id);
        EXPECT_EQ (fromVst3Text (basic.name), "ORVALEN");
        EXPECT_TRUE (isZeroAfterText (basic.category));
        EXPECT_TRUE (isZeroAfterText (basic.name));

        auto info2 = filledWithJunk<PClassInfo2>();
        ASSERT_EQ (factory2->getClassInfo2 (index, &info2), kResultOk);
        expectClassInfo (info2, expected);

        auto unicode = filledWithJunk<PClassInfoW>();
        ASSERT_EQ (factory3->getClassInfoUnicode (index, &unicode), kResultOk);
        expectClassInfo (unicode, expected);
    }
}

TEST (Factory, RefusesClassIndicesItDoesNotHave)
{
    auto& factory = bundle_test::getFactory();
    const auto factory2 = getFactory2();
    const auto factory3 = getFactory3();

    // -1 lies below the range and 2 is one past the last of the two classes.
    for (const int32 index : { -1, 2 })
    {
        SCOPED_TRACE ("index " + std::to_string (index));

        auto basic = filledWithJunk<PClassInfo>();
        EXPECT_EQ (factory.getClassInfo (index, &basic), kInvalidArgument);
        // A refused query must leave the whole struct zeroed, not the junk it was given.
        EXPECT_TRUE (isAllZero (basic));

        auto info2 = filledWithJunk<PClassInfo2>();
        EXPECT_EQ (factory2->getClassInfo2 (index, &info2), kInvalidArgument);
        EXPECT_TRUE (isAllZero (info2));

        auto unicode = filledWithJunk<PClassInfoW>();
        EXPECT_EQ (factory3->getClassInfoUnicode (index, &unicode), kInvalidArgument);
        EXPECT_TRUE (isAllZero (unicode));
    }
}
