#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The same font on every framework version: newer ones describe fonts through FontOptions.
juce::Font makeFont (float height, int styleFlags = juce::Font::plain);

// The dark hardware look: framework colours, the speckle texture of the panels, knobs and faders.
class BrulkLookAndFeel : public juce::LookAndFeel_V4
{
public:
    BrulkLookAndFeel();
    ~BrulkLookAndFeel() override = default;

    void drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                           float sliderPosProportional, float rotaryStartAngle, float rotaryEndAngle,
                           juce::Slider& slider) override;

    void drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height,
                           float sliderPos, float minSliderPos, float maxSliderPos,
                           juce::Slider::SliderStyle style, juce::Slider& slider) override;

    // Tiled by the section panels; fixed for the life of the look-and-feel.
    const juce::Image& getNoiseTexture() const noexcept { return noiseTexture; }

private:
    juce::Image noiseTexture;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BrulkLookAndFeel)
};
