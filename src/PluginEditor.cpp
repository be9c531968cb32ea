#include "PluginEditor.h"

#include "EditorScale.h"

#include <cmath>

namespace
{
// The VST3 client checks a host's size with the ratio as a float and rounds the height up, so the
// float just above the true ratio keeps whole sizes (half, full, twice) whole.
double aspectRatio()
{
    const auto ratio = (float) EditorContent::naturalWidth / (float) EditorContent::naturalHeight;
    return (double) std::nextafter (ratio, 2.0f * ratio);
}
} // namespace

BrulkBassAudioProcessorEditor::BrulkBassAudioProcessorEditor (BrulkBassAudioProcessor& processorToEdit, float openingScale)
    : AudioProcessorEditor (processorToEdit),
      editorContent (processorToEdit)
{
    addAndMakeVisible (view);

    const auto smallest = EditorScale::windowBounds (EditorScale::smallest);
    const auto largest = EditorScale::windowBounds (EditorScale::largest);
    setResizable (true, false);
    setResizeLimits (smallest.getWidth(), smallest.getHeight(), largest.getWidth(), largest.getHeight());
    getConstrainer()->setFixedAspectRatio (aspectRatio());

    const auto opening = EditorScale::windowBounds (openingScale);
    openingWidth = opening.getWidth();
    setSize (opening.getWidth(), opening.getHeight());
}

BrulkBassAudioProcessorEditor::~BrulkBassAudioProcessorEditor()
{
    if (onClosedAtChosenWidth != nullptr && getWidth() != openingWidth)
        onClosedAtChosenWidth (getWidth());
}

void BrulkBassAudioProcessorEditor::resized()
{
    view.setScale (EditorScale::ofWindowWidth (getWidth()));
}
