#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_graphics/juce_graphics.h>

#include <vector>

// Where the two panels lie in the picture.
struct PlotLayout
{
    juce::Rectangle<int> waveform, spectrogram;
};

PlotLayout plotLayout();

// The height in the picture where a frequency lies on the spectrogram's logarithmic axis.
float spectrogramRowOf (float frequency, double sampleRate);

// Adds the mean of the channels of the first samples of the audio to the mono mix.
void appendMonoMix (std::vector<float>& mix, const juce::AudioBuffer<float>& audio, int numSamples);

// A picture of a render: the waveform overview on top, the spectrogram (logarithmic frequency)
// below, both over one time axis in seconds.
juce::Image drawRenderPlot (const std::vector<float>& mix, double sampleRate, const juce::String& title);
