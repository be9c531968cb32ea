/*
 * Checks that the processor publishes its parameters exactly as parameterTable defines them, in
 * the same order, and that their ranges map, skew, snap and clamp as intended. Values go in
 * through the host-facing setter and come back through the parameter's own normalised conversion,
 * so each result is what the parameter stores. kindOf sorts a parameter by its class, and
 * setNormalised and setReal write a value and read back the stored real value.
 */
#include "ParameterTable.h"
#include "PluginProcessor.h"

#include <gtest/gtest.h>

namespace
{
Kind kindOf (juce::AudioProcessorParameter* p)
{
    // The casts are tried in this order; anything that is none of the three, such as a float
    // parameter, counts as real.
    if (dynamic_cast<juce::AudioParameterChoice*> (p) != nullptr) return Kind::choice;
    if (dynamic_cast<juce::AudioParameterInt*> (p) != nullptr)    return Kind::integer;
    if (dynamic_cast<juce::AudioParameterBool*> (p) != nullptr)   return Kind::toggle;
    return Kind::real;
}

juce::RangedAudioParameter& parameter (BrulkBassAudioProcessor& processor, const char* id)
{
    auto* p = processor.parameters.getParameter (id);
    EXPECT_NE (p, nullptr) << id;
    return *p;
}

float setNormalised (juce::RangedAudioParameter& p, float normalised)
{
    p.setValueNotifyingHost (normalised);
    // Reads back getValue rather than returning the input, so the rounding and clamping of the
    // range show in the result.
    return p.convertFrom0to1 (p.getValue());
}

float setReal (juce::RangedAudioParameter& p, float value)
{
    // Converts the real value to normalised first, so out-of-range values clamp there: a 1e6 Hz
    // cutoff comes back as 20000.
    return setNormalised (p, p.convertTo0to1 (value));
}
} // namespace

TEST (ParameterLayout, PublishesEveryParameterInTableOrderWithItsDefinition)
{
    BrulkBassAudioProcessor processor;
    const auto& published = processor.getParameters();
    // Published index i must be table entry i, so the counts have to match before the loop indexes
    // both.
    ASSERT_EQ (published.size(), (int) std::size (parameterTable));

    for (size_t i = 0; i < std::size (parameterTable); ++i)
    {
        const auto& e = parameterTable[i];
        auto* p = dynamic_cast<juce::RangedAudioParameter*> (published[(int) i]);
        ASSERT_NE (p, nullptr);
        SCOPED_TRACE (e.id);

        EXPECT_EQ (p->getParameterID(), e.id);
        // The name is fetched with a 100-character limit, so a table name of up to that length
        // comes back whole.
        EXPECT_EQ (p->getName (100), e.name);
        EXPECT_EQ (p->getVersionHint(), 1);
        EXPECT_EQ (kindOf (p), e.kind);
        EXPECT_TRUE (p->isAutomatable());
        EXPECT_FALSE (p->isMetaParameter());
        EXPECT_EQ (p->getLabel(), juce::String());

        const auto& range = p->getNormalisableRange();
        EXPECT_EQ (range.start, e.minimum);
        EXPECT_EQ (range.end, e.maximum);
        EXPECT_EQ (range.interval, e.interval);
        EXPECT_EQ (range.skew, e.skew);
        EXPECT_FALSE (range.symmetricSkew);

        // A default comes back from its normalised form within a rounding step (6000 Hz as 6000.0005).
        EXPECT_FLOAT_EQ (p->convertFrom0to1 (p->getDefaultValue()), e.defaultValue);
        // The live value store must also start at the default, not only the parameter's normalised
        // default.
        EXPECT_FLOAT_EQ (processor.parameters.getRawParameterValue (e.id)->load(), e.defaultValue);
    }
}

TEST (ParameterLayout, WaveformChoicesListTheFiveShapes)
{
    BrulkBassAudioProcessor processor;
    const juce::StringArray shapes { "Sine", "Triangle", "Saw", "Square", "Pulse" };

    for (auto* id : { "osc1_waveform", "osc2_waveform" })
    {
        auto* choice = dynamic_cast<juce::AudioParameterChoice*> (processor.parameters.getParameter (id));
        ASSERT_NE (choice, nullptr);
        // The choice index is the position in this list, so the order matters; the default, Saw,
        // is index 2.
        EXPECT_EQ (choice->choices, shapes);
        EXPECT_EQ (choice->getCurrentChoiceName(), "Saw");
    }
}

TEST (ParameterLayout, SkewedRangesMapTheirTellingPoints)
{
    struct Case { const char* id; float valueAtHalf; float defaultPosition; };
    // Each row gives the real value at normalised 0.5 and where the default sits on 0 to 1. 2777
    // Hz at the halfway point of filter_cutoff means the skew gives most of the travel to the low
    // range. The tolerances are 0.0015 on the position and 0.1 % on the value.
    const Case cases[] = {
        { "filter_cutoff", 2777.0f, 0.656f },
        { "amp_attack",    0.497f,  0.150f },
        { "amp_decay",     0.497f,  0.407f },
        { "glide_time",    0.497f,  0.0f },
        { "amp_release",   0.993f,  0.407f },
        { "lfo_rate",      3.618f,  0.290f },
    };

    BrulkBassAudioProcessor processor;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        auto& p = parameter (processor, c.id);
        EXPECT_NEAR (p.getDefaultValue(), c.defaultPosition, 0.0015f);
        EXPECT_NEAR (setNormalised (p, 0.5f), c.valueAtHalf, c.valueAtHalf * 0.001f);
    }
}

TEST (ParameterLayout, ValuesSnapToTheirStepAndStayInRange)
{
    struct Case { const char* id; float requested; float stored; };
    // Each request snaps to its step or clamps to its range: 12.34 gives 12.3 and 0.12345 gives
    // 0.123. voice_count turns 0, 40 and 7.6 into 1, 16 and 8. lfo_destination_2 turns 9 and -3
    // into 5 and 0, 3.4 picks choice 3, and 0.8 sets the toggle to 1.
    const Case cases[] = {
        { "osc1_fine",         12.34f,   12.3f },
        { "osc2_pulse_width",  33.36f,   33.4f },
        { "osc1_level",        0.12345f, 0.123f },
        { "voice_count",       0.0f,     1.0f },
        { "voice_count",       40.0f,    16.0f },
        { "voice_count",       7.6f,     8.0f },
        { "lfo_destination_2", 9.0f,     5.0f },
        { "lfo_destination_2", -3.0f,    0.0f },
        { "osc1_waveform",     3.4f,     3.0f },
        { "legato",            0.8f,     1.0f },
        { "filter_cutoff",     1.0e6f,   20000.0f },
    };

    BrulkBassAudioProcessor processor;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.id) + " <- " + juce::String (c.requested));
        EXPECT_NEAR (setReal (parameter (processor, c.id), c.requested), c.stored, 1.0e-5f);
    }
}
