#pragma once

#include "BuiltPlugin.h"
#include "ParameterTable.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

// What the end-to-end tests do with a plug-in loaded through a format's real hosting code.

// The VST3 bundle under test: the build's, unless BRULK_VST3_BUNDLE names another copy (such as
// the one a package installs).
inline juce::File vst3Bundle()
{
    const auto other = juce::SystemStats::getEnvironmentVariable ("BRULK_VST3_BUNDLE", {});
    return juce::File (other.isNotEmpty() ? other : juce::String (BRULK_BUILT_VST3));
}

constexpr double hostRate = 48000.0;
constexpr int hostBlock = 512;
constexpr int tableSize = (int) std::size (parameterTable);

// The one plug-in the format finds for the file or identifier, instantiated at the host's rate.
inline std::unique_ptr<juce::AudioPluginInstance> instantiate (juce::AudioPluginFormat& format,
                                                                 const juce::String& fileOrIdentifier)
{
    juce::OwnedArray<juce::PluginDescription> descriptions;
    format.findAllTypesForFile (descriptions, fileOrIdentifier);

    if (descriptions.size() != 1)
    {
        ADD_FAILURE() << descriptions.size() << " plug-ins found in " << fileOrIdentifier;
        return {};
    }

    juce::String error;
    auto instance = format.createInstanceFromDescription (*descriptions[0], hostRate, hostBlock, error);
    EXPECT_NE (instance, nullptr) << error;
    return instance;
}

// A table parameter as the host shows it, found by its name: formats order them differently.
inline juce::AudioProcessorParameter* hostParameter (juce::AudioPluginInstance& instance, const ExpectedParameter& p)
{
    for (auto* parameter : instance.getParameters())
        if (parameter->getName (100) == p.name)
            return parameter;

    ADD_FAILURE() << "no parameter named " << p.name;
    static juce::AudioParameterFloat missing ({ "missing", 1 }, "missing", 0.0f, 1.0f, 0.0f);
    return &missing;
}

// The host's normalised value for a real one. The framework's VST3 hosting passes on the plug-in's
// own (skewed) ranges; its LV2 hosting spreads the range the plug-in publishes evenly over 0 to 1.
inline float hostNormalised (juce::AudioPluginInstance& instance, const ExpectedParameter& p, float real)
{
    if (instance.getPluginDescription().pluginFormatName == "LV2")
        return (real - p.minimum) / (p.maximum - p.minimum);

    return juce::NormalisableRange<float> (p.minimum, p.maximum, p.interval, p.skew).convertTo0to1 (real);
}

// In table order.
inline std::vector<float> normalisedValues (juce::AudioPluginInstance& instance)
{
    std::vector<float> values;
    for (const auto& p : parameterTable)
        values.push_back (hostParameter (instance, p)->getValue());
    return values;
}

// Moves every table parameter to the legal value nearest the given position of its own range.
inline void setEveryParameterNear (juce::AudioPluginInstance& instance, float position)
{
    for (const auto& p : parameterTable)
    {
        const auto real = juce::NormalisableRange<float> (p.minimum, p.maximum, p.interval, p.skew)
                              .convertFrom0to1 (legalNormalised (p, position));
        hostParameter (instance, p)->setValueNotifyingHost (hostNormalised (instance, p, real));
    }
}

// Sets a table parameter through the host's view of it, by its real value.
inline void setParameter (juce::AudioPluginInstance& instance, const char* id, float value)
{
    for (const auto& p : parameterTable)
        if (juce::String (p.id) == id)
            hostParameter (instance, p)->setValueNotifyingHost (hostNormalised (instance, p, value));
}

// Every table parameter with its default, automatable.
inline void expectTheParameterTable (juce::AudioPluginInstance& instance)
{
    for (const auto& e : parameterTable)
    {
        SCOPED_TRACE (e.id);
        const auto* parameter = hostParameter (instance, e);
        EXPECT_NEAR (parameter->getValue(), hostNormalised (instance, e, e.defaultValue), 1.0e-6f);
        EXPECT_NEAR (parameter->getDefaultValue(), hostNormalised (instance, e, e.defaultValue), 1.0e-6f);
        EXPECT_TRUE (parameter->isAutomatable());
    }
}

// A passage that reaches every part of the sound: notes overlapping and released at odd positions,
// and parameter changes between blocks. Returns both channels, one after the other.
inline std::vector<float> renderPassage (juce::AudioPluginInstance& instance)
{
    instance.prepareToPlay (hostRate, hostBlock);

    juce::AudioBuffer<float> buffer (2, hostBlock);
    juce::MidiBuffer midi;
    std::vector<float> left, right;

    for (int block = 0; block < 64; ++block)
    {
        midi.clear();

        if (block % 8 == 1)
        {
            midi.addEvent (juce::MidiMessage::noteOn (1, 36 + block / 2, (juce::uint8) 100), 17 * (block % 5));
            midi.addEvent (juce::MidiMessage::noteOn (1, 43 + block / 2, (juce::uint8) 90), 300);
        }

        if (block % 8 == 5)
            midi.addEvent (juce::MidiMessage::allNotesOff (1), 0);

        if (block % 8 == 6)
            for (int note = 36; note < 80; ++note)
                midi.addEvent (juce::MidiMessage::noteOff (1, note), 200);

        switch (block)
        {
            case 10: setParameter (instance, "brulk_amount", 0.6f); setParameter (instance, "sub_grind", 0.4f); break;
            case 20: setParameter (instance, "lfo_amount", 0.5f); setParameter (instance, "lfo_destination", 3.0f); break;
            case 30: setParameter (instance, "filter_cutoff", 400.0f); setParameter (instance, "filter_resonance", 0.7f); break;
            case 40: setParameter (instance, "noise_level", 0.3f); setParameter (instance, "osc1_waveform", 3.0f); break;
            case 50: setParameter (instance, "voice_mode", 1.0f); setParameter (instance, "glide_time", 0.1f); break;
            default: break;
        }

        buffer.clear();
        instance.processBlock (buffer, midi);
        left.insert (left.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + hostBlock);
        right.insert (right.end(), buffer.getReadPointer (1), buffer.getReadPointer (1) + hostBlock);
    }

    instance.releaseResources();
    left.insert (left.end(), right.begin(), right.end());
    return left;
}
