#include "BundleUnderTest.h"

#include <gtest/gtest.h>

int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);
    bundle_test::chooseBundle (argc, argv);

    int result = 0;

    {
        // JUCE's hosting needs its message manager, run by this thread.
        const juce::ScopedJuceInitialiser_GUI juceLibrary;
        result = RUN_ALL_TESTS();
    }

    bundle_test::releaseModule();
    return result;
}
