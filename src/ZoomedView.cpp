#include "ZoomedView.h"

#include <cmath>

ZoomedView::ZoomedView (juce::Component& contentToShow) : content (contentToShow)
{
    setOpaque (true);
    addAndMakeVisible (content);
    setScale (1.0f);
}

void ZoomedView::setScale (float scale)
{
    content.setTransform (juce::AffineTransform::scale (scale));
    setSize ((int) std::ceil ((float) content.getWidth() * scale), (int) std::ceil ((float) content.getHeight() * scale));
}

// Under the part of a pixel the scaled content may leave at the edges.
void ZoomedView::paint (juce::Graphics& g)
{
    g.fillAll (content.findColour (juce::ResizableWindow::backgroundColourId));
}
