/*  The parameters and programs a host sees through the edit controller. */
#include "BundleUnderTest.h"
#include "Vst3Text.h"

#include <gtest/gtest.h>

namespace
{
using namespace Steinberg;
using orvalen::host::fromVst3Text;
using orvalen::host::ParameterDescription;
using orvalen::host::RawPlugin;

// Normalised defaults come back as doubles, so they are compared within this margin.
constexpr double defaultTolerance = 1.0e-6;

// One row of the controller's expected description: ID, both titles and normalised default.
struct ExpectedParameter
{
    Vst::ParamID id;
    const char* title;
    const char* shortTitle;
    double defaultValue;
};

// The frequency's default is 0.33 on the parameter's 0.01 grid, not 1/3.
const ExpectedParameter expectedEffectParameters[] {
    { bundle_test::ParameterIds::amount, "Amount", "Amount", 0.5 },
    { bundle_test::ParameterIds::frequency, "Frequency", "Frequenc", 0.33 },
    { bundle_test::ParameterIds::pinch, "Pinch", "Pinch", 0.0 }
};

// Creates a fresh plug-in from the factory on each call and returns its parameters in the
// controller's order.
std::vector<ParameterDescription> describeParameters()
{
    return RawPlugin (bundle_test::getFactory()).describeParameters();
}
} // namespace

TEST (Controller, ListsTheThreeEffectParametersThenBypass)
{
    const auto parameters = describeParameters();
    // The same count as allParameters, then each ID at the same position.
    ASSERT_EQ (parameters.size(), std::size (bundle_test::allParameters));

    for (size_t i = 0; i < parameters.size(); ++i)
        EXPECT_EQ (parameters[i].id, bundle_test::allParameters[i]) << "at index " << i;
}

TEST (Controller, DescribesEachEffectParameter)
{
    const auto parameters = describeParameters();
    ASSERT_GE (parameters.size(), std::size (expectedEffectParameters));

    for (size_t i = 0; i < std::size (expectedEffectParameters); ++i)
    {
        const auto& expected = expectedEffectParameters[i];
        const auto& actual = parameters[i];
        SCOPED_TRACE (expected.title);

        EXPECT_EQ (actual.id, expected.id);
        EXPECT_EQ (actual.title, expected.title);
        // Short titles keep at most eight characters: Frequency becomes Frequenc, while Amount and
        // Pinch stay whole.
        EXPECT_EQ (actual.shortTitle, expected.shortTitle);
        EXPECT_EQ (actual.units, "");
        // A step count of 0 marks a continuous parameter in VST3.
        EXPECT_EQ (actual.stepCount, 0);
        EXPECT_NEAR (actual.defaultValue, expected.defaultValue, defaultTolerance);
        // The flags must be exactly automatable, with no other bit set.
        EXPECT_EQ (actual.flags, Vst::ParameterInfo::kCanAutomate);
    }
}

TEST (Controller, DescribesTheBypassSwitch)
{
    const auto parameters = describeParameters();
    ASSERT_EQ (parameters.size(), std::size (bundle_test::allParameters));

    const auto& bypass = parameters.back();
    EXPECT_EQ (bypass.id, bundle_test::ParameterIds::bypass);
    EXPECT_EQ (bypass.title, "Bypass");
    // Bypass carries the bypass flag as well as automatable, so a host can drive its own bypass
    // through it.
    EXPECT_EQ (bypass.flags, Vst::ParameterInfo::kCanAutomate | Vst::ParameterInfo::kIsBypass);
}

TEST (Controller, HasNoProgramChangeParameter)
{
    for (const auto& parameter : describeParameters())
        EXPECT_EQ (parameter.flags & Vst::ParameterInfo::kIsProgramChange, 0) << parameter.title;
}

TEST (Controller, StartsAtTheDefaults)
{
    const RawPlugin plugin (bundle_test::getFactory());

    // Each value is compared with the default the same plug-in reports, not with the table above,
    // so bypass is covered too.
    for (const auto& parameter : plugin.describeParameters())
        EXPECT_NEAR (plugin.getParameterValue (parameter.id), parameter.defaultValue, defaultTolerance) << parameter.title;
}

TEST (Controller, ShowsTheDefaultAmountWithTwoDecimals)
{
    const RawPlugin plugin (bundle_test::getFactory());
    // Normalised 0.5 is shown with two decimals.
    EXPECT_EQ (plugin.getParameterText (bundle_test::ParameterIds::amount, 0.5), "0.50");
}

TEST (Controller, ListsOneProgramNamedDefault)
{
    const RawPlugin plugin (bundle_test::getFactory());
    // Program lists come through IUnitInfo on the controller; a null result means the controller
    // does not offer it.
    const FUnknownPtr<Vst::IUnitInfo> units (&plugin.getController());
    ASSERT_NE (units, nullptr);
    ASSERT_EQ (units->getProgramListCount(), 1);

    Vst::ProgramListInfo list {};
    ASSERT_EQ (units->getProgramListInfo (0, list), kResultOk);
    ASSERT_EQ (list.programCount, 1);

    Vst::String128 name {};
    ASSERT_EQ (units->getProgramName (list.id, 0, name), kResultOk);
    EXPECT_EQ (fromVst3Text (name), "Default");
}
