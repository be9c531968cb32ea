#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A small button drawing one waveform; what a click does is up to its owner.
class WaveformButton : public juce::Button
{
public:
    // Indices 0 to 4: sine, triangle, saw, square, pulse; 5 is an inert placeholder (three dots).
    explicit WaveformButton (int waveformIndex);

    void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    const int waveformIndex;
    const bool placeholder;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WaveformButton)
};
