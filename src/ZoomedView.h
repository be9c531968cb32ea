#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Shows a component at a scale of its own size. The component keeps its size and is drawn through
// an affine transform, so its aspect ratio is kept, and at scale 1 it is drawn pixel for pixel.
class ZoomedView : public juce::Component
{
public:
    explicit ZoomedView (juce::Component& content);

    void setScale (float scale);

    void paint (juce::Graphics& g) override;

private:
    juce::Component& content;
};
