/*
 * Declares the plug-in processor the host loads: it reports its buses, MIDI handling, programs and
 * editor, saves and restores its state through the parameter tree, and renders audio with the
 * synth engine. The parameter tree and the engine are public members, while the parameter snapshot
 * and the rendering and note helpers stay private.
 */
#pragma once

#include "ParameterSnapshot.h"
#include "SynthEngine.h"

#include <juce_audio_processors/juce_audio_processors.h>

// The instrument as the host sees it: buses, parameters, state, editor and the audio callback.
class BrulkBassAudioProcessor : public juce::AudioProcessor
{
public:
    BrulkBassAudioProcessor();
    ~BrulkBassAudioProcessor() override = default;

    const juce::String getName() const override;

    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    // Overrides only the float overload. The using-declaration below keeps the base class's other
    // processBlock overloads visible, since this override would otherwise hide them.
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;

    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    juce::AudioProcessorValueTreeState parameters;
    SynthEngine engine;

private:
    void keepParametersTheStateLacks (juce::ValueTree& restored) const;

    void renderBlock (juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& midi) noexcept;
    void handleNoteEvent (const juce::MidiMessageMetadata& event) noexcept;

    ParameterSnapshot snapshot;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BrulkBassAudioProcessor)
};
