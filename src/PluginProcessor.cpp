#include "PluginProcessor.h"

#include "ParameterLayout.h"
#include "PluginEditor.h"

namespace
{
const juce::Identifier parametersType { "PARAMETERS" };
const juce::Identifier parameterType { "PARAM" };
const juce::Identifier idProperty { "id" };
const juce::Identifier valueProperty { "value" };

// The one program has a name because hosts and validators reject unnamed programs.
const juce::String programName { "Init Patch" };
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
    midi.clear();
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
    const auto xml = getXmlFromBinary (data, sizeInBytes);

    if (xml == nullptr || ! xml->hasTagName (parameters.state.getType()))
        return;

    auto restored = juce::ValueTree::fromXml (*xml);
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
