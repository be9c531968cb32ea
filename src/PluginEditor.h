#pragma once

#include "EditorContent.h"
#include "ZoomedView.h"

#include <functional>

// The plug-in window: the editor's content drawn at the window's scale, which the host may change
// from half to twice the content's size, keeping its proportions. At full size the content is drawn
// pixel for pixel.
class BrulkBassAudioProcessorEditor : public juce::AudioProcessorEditor
{
public:
    explicit BrulkBassAudioProcessorEditor (BrulkBassAudioProcessor& processorToEdit, float openingScale = 1.0f);
    ~BrulkBassAudioProcessorEditor() override;

    void resized() override;

    // Told, as the window closes, of the width the host resized it to last; not told when the
    // window kept the width it opened at.
    std::function<void (int width)> onClosedAtChosenWidth;

private:
    EditorContent editorContent;
    ZoomedView view { editorContent };
    int openingWidth = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BrulkBassAudioProcessorEditor)
};
