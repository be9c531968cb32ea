#include "PluginEditor.h"

namespace
{
constexpr int editorWidth = 1400;
constexpr int editorHeight = 940;
} // namespace

BrulkBassAudioProcessorEditor::BrulkBassAudioProcessorEditor (BrulkBassAudioProcessor& processorToEdit)
    : AudioProcessorEditor (processorToEdit)
{
    setSize (editorWidth, editorHeight);
}

void BrulkBassAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff0e0f0d));
}
