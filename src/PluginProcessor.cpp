#include "PluginProcessor.h"

#include "ParameterLayout.h"
#include "PluginEditor.h"
#include "StateDocument.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
const juce::Identifier parametersType { "PARAMETERS" };
const juce::Identifier parameterType { "PARAM" };
const juce::Identifier idProperty { "id" };
const juce::Identifier valueProperty { "value" };

// The one program has a name because hosts and validators reject unnamed programs.
const juce::String programName { "Init Patch" };

// The framework's number reader keeps the exponent in an int, which overflows (undefined behaviour)
// past nine significant digits. Such a value lies far outside a float's range anyway.
constexpr int maxExponentDigits = 9;

bool hasOverlongExponent (const juce::String& text)
{
    auto exponent = text.fromFirstOccurrenceOf ("e", false, true);

    if (exponent.startsWithChar ('+') || exponent.startsWithChar ('-'))
        exponent = exponent.substring (1);

    return exponent.trimCharactersAtStart ("0").initialSectionContainingOnly ("0123456789").length() > maxExponentDigits;
}

bool isFiniteNumber (const juce::var& value)
{
    return ! hasOverlongExponent (value.toString()) && std::isfinite ((float) value);
}

// A saved value that is not a finite number is treated as absent: the parameter takes its default.
void dropValuesThatAreNotFiniteNumbers (juce::ValueTree& restored)
{
    for (auto child : restored)
        if (child.hasProperty (valueProperty) && ! isFiniteNumber (child.getProperty (valueProperty)))
            child.removeProperty (valueProperty, nullptr);
}
} // namespace

BrulkBassAudioProcessor::BrulkBassAudioProcessor()
    : AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      parameters (*this, nullptr, parametersType, createParameterLayout())
{
}

const juce::String BrulkBassAudioProcessor::getName() const { return "Brulk Bass"; }

void BrulkBassAudioProcessor::prepareToPlay (double sampleRate, int)
{
    for (const auto& binding : SynthEngine::parameterBindings)
        engine.*binding.field = parameters.getRawParameterValue (binding.identifier);

    engine.prepare (sampleRate);
}

void BrulkBassAudioProcessor::releaseResources() { engine.reset(); }

void BrulkBassAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    juce::ScopedNoDenormals noDenormals;
    buffer.clear();

    if (parametersBound())
    {
        takeParameterSnapshot();
        renderBlock (buffer, midi);
    }

    midi.clear();
}

bool BrulkBassAudioProcessor::parametersBound() const noexcept
{
    return engine.osc1WaveformParam != nullptr && engine.ampAttackParam != nullptr
        && engine.brulkAmountParam != nullptr && engine.subLockParam != nullptr
        && engine.subGrindParam != nullptr;
}

namespace
{
using RawValue = SynthEngine::RawValue;

// The raw value of a parameter, unless the tree lacks it or the host sent something that is not a
// finite number; then the engine keeps the setting it had. One bad value must neither make a
// conversion undefined nor leave NaN in the filter, the LFO or an envelope for good.
bool readValue (RawValue value, float& out)
{
    if (value == nullptr)
        return false;

    const auto v = value->load();

    if (! std::isfinite (v))
        return false;

    out = v;
    return true;
}

void readDiscrete (RawValue value, int32_t& field, int lowest, int highest)
{
    if (float v; readValue (value, v))
        field = SynthEngine::discreteValue (v, lowest, highest);
}

float asIs (float value) { return value; }
float fineTuneRatio (float cents) { return std::pow (2.0f, cents / 1200.0f); }
float percentToFraction (float percent) { return percent * 0.01f; }

void readRamp (RawValue value, juce::SmoothedValue<float>& ramp, float (*convert) (float) = asIs)
{
    if (float v; readValue (value, v))
        setRampTarget (ramp, convert (v));
}

// Octave and semitone values are bounded by their parameters; this limit only keeps the
// conversion to an integer defined.
constexpr int discreteLimit = 1 << 20;
constexpr int waveformCount = ParamChoices::countOf (ParamChoices::oscillatorWaveforms);
constexpr int lfoDestinationCount = ParamChoices::countOf (ParamChoices::lfoDestinations);
using ParamChoices::subWaveformCount, ParamChoices::lfoWaveformCount;
} // namespace

void BrulkBassAudioProcessor::takeParameterSnapshot() noexcept
{
    auto& e = engine;
    auto& settings = e.state.settings;
    auto& ramps = e.state.ramps;

    readDiscrete (e.osc1WaveformParam, settings.osc1Waveform, 0, waveformCount - 1);
    readDiscrete (e.osc2WaveformParam, settings.osc2Waveform, 0, waveformCount - 1);
    readDiscrete (e.sub1WaveformParam, settings.sub1Waveform, 0, subWaveformCount - 1);
    readDiscrete (e.sub2WaveformParam, settings.sub2Waveform, 0, subWaveformCount - 1);
    readDiscrete (e.osc1OctaveParam, settings.osc1Octave, -discreteLimit, discreteLimit);
    readDiscrete (e.osc1SemitoneParam, settings.osc1Semitone, -discreteLimit, discreteLimit);
    readDiscrete (e.osc2OctaveParam, settings.osc2Octave, -discreteLimit, discreteLimit);
    readDiscrete (e.osc2SemitoneParam, settings.osc2Semitone, -discreteLimit, discreteLimit);

    readRamp (e.osc1FineParam, ramps[Ramp::osc1FineRatio], fineTuneRatio);
    readRamp (e.osc2FineParam, ramps[Ramp::osc2FineRatio], fineTuneRatio);
    readRamp (e.osc1PulseWidthParam, ramps[Ramp::osc1PulseWidth], percentToFraction);
    readRamp (e.osc2PulseWidthParam, ramps[Ramp::osc2PulseWidth], percentToFraction);
    readRamp (e.osc1LevelParam, ramps[Ramp::osc1Level]);
    readRamp (e.osc2LevelParam, ramps[Ramp::osc2Level]);
    readRamp (e.sub1LevelParam, ramps[Ramp::sub1Level]);
    readRamp (e.sub2LevelParam, ramps[Ramp::sub2Level]);
    readRamp (e.masterLevelParam, ramps[Ramp::masterLevel]);
    readRamp (e.noiseLevelParam, ramps[Ramp::noiseLevel]);
    readRamp (e.noiseToneParam, ramps[Ramp::noiseTone]);
    readRamp (e.brulkAmountParam, ramps[Ramp::brulkAmount]);

    if (float v; readValue (e.subLockParam, v))
        settings.subLock = v >= 0.5f;

    readRamp (e.subGrindParam, ramps[Ramp::subGrind]);

    auto envelope = e.state.voices[0].envelope.getParameters();
    readValue (e.ampAttackParam, envelope.attack);
    readValue (e.ampDecayParam, envelope.decay);
    readValue (e.ampSustainParam, envelope.sustain);
    readValue (e.ampReleaseParam, envelope.release);

    for (auto& voice : e.state.voices)
        voice.envelope.setParameters (envelope);

    if (float seconds; readValue (e.glideTimeParam, seconds))
    {
        const auto steps = std::floor ((double) seconds * e.state.sampleRate);
        e.state.glideSteps = steps > 0.0 ? (int) std::min (steps, (double) std::numeric_limits<int>::max()) : 0;
    }

    readRamp (e.filterCutoffParam, ramps[Ramp::filterCutoff]);
    readRamp (e.filterResonanceParam, ramps[Ramp::filterResonance]);
    readRamp (e.filterDriveParam, ramps[Ramp::filterDrive]);
    readRamp (e.filterKeyTrackParam, ramps[Ramp::filterKeyTrack]);

    if (e.lfoRateParam != nullptr)
    {
        auto& lfo = settings.lfo;
        readValue (e.lfoRateParam, lfo.rate);
        readDiscrete (e.lfoWaveformParam, lfo.waveform, 0, lfoWaveformCount - 1);
        readValue (e.lfoAmountParam, lfo.amount);
        readDiscrete (e.lfoDestinationParam, lfo.destination, 0, lfoDestinationCount - 1);
        readDiscrete (e.lfoDestination2Param, lfo.destination2, 0, lfoDestinationCount - 1);
    }
}

// Renders the stretches between the block's MIDI events and applies each event at its position.
void BrulkBassAudioProcessor::renderBlock (juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& midi) noexcept
{
    const auto blockLength = buffer.getNumSamples();
    int cursor = 0;

    for (const auto event : midi)
    {
        const auto position = juce::jlimit (0, blockLength, event.samplePosition);

        if (position > cursor)
        {
            engine.renderSamples (buffer, cursor, position - cursor);
            cursor = position;
        }

        const auto voiceLimit = engine.voiceLimit();
        const auto mono = engine.monoMode();
        handleNoteEvent (event, voiceLimit, mono);
    }

    if (cursor < blockLength)
        engine.renderSamples (buffer, cursor, blockLength - cursor);
}

// Only note-ons and note-offs count, on any channel; the raw bytes are read so that no message is
// copied (a long system-exclusive copy would allocate).
void BrulkBassAudioProcessor::handleNoteEvent (const juce::MidiMessageMetadata& event, int voiceLimit, bool mono) noexcept
{
    if (event.numBytes < 3)
        return;

    const auto status = event.data[0] & 0xf0;
    const auto note = (int) event.data[1];
    const auto velocity = event.data[2];

    if (status == 0x90 && velocity > 0)
        engine.noteOn (note, voiceLimit, mono);
    else if (status == 0x80 || status == 0x90)
        engine.noteOff (note);
}

double BrulkBassAudioProcessor::getTailLengthSeconds() const { return 0.0; }
bool BrulkBassAudioProcessor::acceptsMidi() const { return true; }
bool BrulkBassAudioProcessor::producesMidi() const { return false; }
bool BrulkBassAudioProcessor::isMidiEffect() const { return false; }

juce::AudioProcessorEditor* BrulkBassAudioProcessor::createEditor()
{
    return new BrulkBassAudioProcessorEditor (*this);
}

bool BrulkBassAudioProcessor::hasEditor() const { return true; }

int BrulkBassAudioProcessor::getNumPrograms() { return 1; }
int BrulkBassAudioProcessor::getCurrentProgram() { return 0; }
void BrulkBassAudioProcessor::setCurrentProgram (int) {}
const juce::String BrulkBassAudioProcessor::getProgramName (int) { return programName; }
void BrulkBassAudioProcessor::changeProgramName (int, const juce::String&) {}

void BrulkBassAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    if (const auto xml = parameters.copyState().createXml())
        copyXmlToBinary (*xml, destData);
}

void BrulkBassAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const auto document = readStateBlock (data, (size_t) juce::jmax (0, sizeInBytes));

    if (document.root == nullptr || ! document.root->hasTagName (parametersType))
        return;

    // The root's name is matched without regard to case, but saved states always spell it the one way.
    juce::ValueTree restored (parametersType);
    restored.copyPropertiesAndChildrenFrom (juce::ValueTree::fromXml (*document.root), nullptr);
    dropValuesThatAreNotFiniteNumbers (restored);
    keepParametersTheStateLacks (restored);
    parameters.replaceState (restored);
}

// The framework would reset a parameter that a restored state does not name to its default, and
// leave its child without a value so the next save would lose it too. Such a parameter keeps its
// current value instead, recorded in a child appended after those of the state.
void BrulkBassAudioProcessor::keepParametersTheStateLacks (juce::ValueTree& restored) const
{
    juce::StringArray identifiers;

    for (auto* parameter : getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            identifiers.add (ranged->getParameterID());

    identifiers.sort (false);

    for (const auto& id : identifiers)
    {
        if (restored.getChildWithProperty (idProperty, id).isValid())
            continue;

        juce::ValueTree child (parameterType);
        child.setProperty (idProperty, id, nullptr);
        child.setProperty (valueProperty, (double) parameters.getRawParameterValue (id)->load(), nullptr);
        restored.appendChild (child, nullptr);
    }
}

bool BrulkBassAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    // An absent output bus reads as the empty set, which is refused.
    const auto mainOutput = layouts.getMainOutputChannelSet();

    return mainOutput == juce::AudioChannelSet::mono() || mainOutput == juce::AudioChannelSet::stereo();
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new BrulkBassAudioProcessor();
}
