#pragma once

#include "PluginProcessor.h"

// The plug-in window.
class BrulkBassAudioProcessorEditor : public juce::AudioProcessorEditor
{
public:
    explicit BrulkBassAudioProcessorEditor (BrulkBassAudioProcessor& processorToEdit);

    void paint (juce::Graphics& g) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BrulkBassAudioProcessorEditor)
};
