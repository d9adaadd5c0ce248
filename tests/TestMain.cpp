#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

int main (int argc, char** argv)
{
    // A message manager, as a host provides one: parameter notifications and editor
    // code need it, and it runs headless.
    const juce::ScopedJuceInitialiser_GUI juce;

    testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}
