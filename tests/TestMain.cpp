#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

// Parameter trees, timers and editors need the framework's message manager on this thread.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    const juce::ScopedJuceInitialiser_GUI framework;
    return RUN_ALL_TESTS();
}
