#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A small button drawing one waveform; what a click does is up to its owner.
class WaveformButton : public juce::Button
{
public:
    // Indices 0 to 4 draw sine, triangle, saw, square and pulse, the oscillator shapes in their
    // parameter's order. Index 5 draws three dots and has no shape of its own, but it is no inert
    // button: in an oscillator row a click on it writes 5, which the waveform parameter limits to
    // its last item, so the click selects Pulse and the row's next sync lights the Pulse button.
    static constexpr int placeholderIndex = 5;

    explicit WaveformButton (int waveformIndex);

    void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    const int waveformIndex;
    const bool placeholder;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WaveformButton)
};
