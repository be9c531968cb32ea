/*
 * Checks the processor's fixed answers to a host: name, MIDI handling, a single fixed program, the
 * accepted output layouts, editor creation, and behaviour before and after prepareToPlay.
 * layoutWith builds a BusesLayout from lists of input and output channel sets, so the layout cases
 * fit in one table. Each test uses a fresh processor.
 */
#include "PluginProcessor.h"

#include <gtest/gtest.h>

namespace
{
using Set = juce::AudioChannelSet;

juce::AudioProcessor::BusesLayout layoutWith (juce::Array<Set> inputs, juce::Array<Set> outputs)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses = inputs;
    layout.outputBuses = outputs;
    return layout;
}
} // namespace

TEST (Processor, GivesTheFixedAnswersOfAnInstrument)
{
    BrulkBassAudioProcessor processor;

    EXPECT_EQ (processor.getName(), "Brulk Bass");
    EXPECT_EQ (processor.getTailLengthSeconds(), 0.0);
    EXPECT_TRUE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_FALSE (processor.isMidiEffect());
    EXPECT_TRUE (processor.hasEditor());
    EXPECT_EQ (processor.getLatencySamples(), 0);
    EXPECT_FALSE (processor.supportsDoublePrecisionProcessing());
    EXPECT_EQ (processor.getBypassParameter(), nullptr);

    EXPECT_EQ (processor.getBusCount (true), 0);
    // Exactly one output bus and no inputs; the output is stereo and enabled by default.
    ASSERT_EQ (processor.getBusCount (false), 1);
    EXPECT_EQ (processor.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (processor.getBus (false, 0)->getCurrentLayout(), Set::stereo());
    EXPECT_TRUE (processor.getBus (false, 0)->isEnabled());
}

TEST (Processor, HasOneProgramThatIgnoresProgramCalls)
{
    BrulkBassAudioProcessor processor;

    EXPECT_EQ (processor.getNumPrograms(), 1);
    processor.setCurrentProgram (3);
    // Program calls are accepted but change nothing: the index stays 0, and every index, even out
    // of range, reports the same name.
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    processor.changeProgramName (0, "Renamed");

    for (int index : { 0, 7, -1 })
        EXPECT_EQ (processor.getProgramName (index), "Init Patch") << index;
}

TEST (Processor, AcceptsOnlyMonoOrStereoMainOutput)
{
    // Input buses do not decide support, even a 5.1 input. The main output must be mono or stereo,
    // and one discrete channel is not the same set as mono.
    struct Case { const char* name; juce::AudioProcessor::BusesLayout layout; bool supported; };
    const Case cases[] = {
        { "stereo",             layoutWith ({}, { Set::stereo() }),                      true },
        { "mono",               layoutWith ({}, { Set::mono() }),                        true },
        { "mono plus input",    layoutWith ({ Set::create5point1() }, { Set::mono() }),  true },
        { "stereo plus input",  layoutWith ({ Set::mono() }, { Set::stereo() }),         true },
        { "no output bus",      layoutWith ({}, {}),                                     false },
        { "disabled output",    layoutWith ({}, { Set::disabled() }),                    false },
        { "quadraphonic",       layoutWith ({}, { Set::quadraphonic() }),                false },
        { "5.1",                layoutWith ({}, { Set::create5point1() }),               false },
        { "left only",          layoutWith ({}, { Set::discreteChannels (1) }),          false },
    };

    BrulkBassAudioProcessor processor;

    for (const auto& c : cases)
        EXPECT_EQ (processor.isBusesLayoutSupported (c.layout), c.supported) << c.name;
}

TEST (Processor, EachEditorRequestGivesANewEditorOfTheProcessor)
{
    BrulkBassAudioProcessor processor;
    // createEditor hands over ownership; each call yields a separate editor tied to this processor
    // and sized 1400 x 940.
    std::unique_ptr<juce::AudioProcessorEditor> first (processor.createEditor());
    std::unique_ptr<juce::AudioProcessorEditor> second (processor.createEditor());

    ASSERT_NE (first, nullptr);
    ASSERT_NE (second, nullptr);
    EXPECT_NE (first.get(), second.get());
    EXPECT_EQ (&first->processor, &processor);
    EXPECT_EQ (&second->processor, &processor);
    EXPECT_EQ (first->getBounds(), juce::Rectangle<int> (0, 0, 1400, 940));
}

TEST (Processor, StaysSilentBeforePreparationAndAlwaysSwallowsMidi)
{
    BrulkBassAudioProcessor processor;
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;

    for (bool prepared : { false, true })
    {
        if (prepared)
            processor.prepareToPlay (48000.0, 256);

        // The buffer is filled with 0.5 before each pass, so a silent result shows that the
        // processor cleared it. The same MidiBuffer is reused and gets one note-on each pass.
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), 0.5f, buffer.getNumSamples());
        midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);

        processor.processBlock (buffer, midi);

        // Unprepared, the output must be silent; once prepared, the note must sound. Either way
        // the MIDI buffer comes back empty.
        EXPECT_EQ (buffer.getMagnitude (0, buffer.getNumSamples()) > 0.0f, prepared);
        EXPECT_TRUE (midi.isEmpty()) << prepared;
    }
}
