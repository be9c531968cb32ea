#include "PluginProcessor.h"

#include "EditorScale.h"
#include "EditorSizeSetting.h"
#include "ParameterLayout.h"
#include "PluginEditor.h"
#include "StateDocument.h"

#include <algorithm>
#include <cmath>

namespace
{
// The one program has a name because hosts and validators reject unnamed programs.
const juce::String programName { "Init Patch" };

// The framework's number reader keeps the exponent in an int, which overflows (undefined behaviour)
// past nine significant digits. Such a value lies far outside a float's range anyway.
constexpr int maxExponentDigits = 9;

// Only in a host does the window open at the size the user chose last and remember a new one: the
// standalone application zooms the editor in its own window, and a program that builds the
// processor itself draws the editor at full size.
bool isHostedPlugIn (juce::AudioProcessor::WrapperType type)
{
    return type != juce::AudioProcessor::wrapperType_Standalone && type != juce::AudioProcessor::wrapperType_Undefined;
}

juce::AudioProcessorEditor* createHostedEditor (BrulkBassAudioProcessor& processor)
{
    const auto settingFile = EditorSizeSetting::defaultFile();
    std::optional<float> rememberedScale;
    if (const auto width = EditorSizeSetting::loadWidth (settingFile))
        rememberedScale = EditorScale::ofWindowWidth (*width);

    auto* editor = new BrulkBassAudioProcessorEditor (processor, EditorScale::opening (rememberedScale, EditorScale::mainScreenArea()));
    editor->onClosedAtChosenWidth = [settingFile] (int width) { EditorSizeSetting::saveWidth (settingFile, width); };
    return editor;
}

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

// A parameter whose saved value is absent or not a finite number takes its default, written into
// the restored state: the framework would leave the value out, and the next save would lose it.
void giveDefaultsForUnusableValues (juce::ValueTree& restored, const juce::AudioProcessorValueTreeState& parameters)
{
    for (auto child : restored)
        if (auto* parameter = parameters.getParameter (child.getProperty (StateNames::id).toString()))
            if (! child.hasProperty (StateNames::value) || ! isFiniteNumber (child.getProperty (StateNames::value)))
                child.setProperty (StateNames::value, (double) parameter->convertFrom0to1 (parameter->getDefaultValue()), nullptr);
}
} // namespace

BrulkBassAudioProcessor::BrulkBassAudioProcessor()
    : AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      parameters (*this, nullptr, StateNames::root, createParameterLayout())
{
}

const juce::String BrulkBassAudioProcessor::getName() const { return "Brulk Bass"; }

void BrulkBassAudioProcessor::prepareToPlay (double sampleRate, int)
{
    snapshot.bind (parameters);
    engine.prepare (sampleRate);
}

void BrulkBassAudioProcessor::releaseResources() { engine.reset(); }

void BrulkBassAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    juce::ScopedNoDenormals noDenormals;
    buffer.clear();

    if (snapshot.isBound())
    {
        engine.apply (snapshot.take());
        renderBlock (buffer, midi);
    }

    midi.clear();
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

        handleNoteEvent (event);
    }

    if (cursor < blockLength)
        engine.renderSamples (buffer, cursor, blockLength - cursor);
}

// Only note-ons and note-offs count, on any channel; the raw bytes are read so that no message is
// copied (a long system-exclusive copy would allocate).
void BrulkBassAudioProcessor::handleNoteEvent (const juce::MidiMessageMetadata& event) noexcept
{
    if (event.numBytes < 3)
        return;

    const auto status = event.data[0] & 0xf0;
    const auto note = (int) event.data[1];
    const auto velocity = event.data[2];

    if (status == 0x90 && velocity > 0)
        engine.noteOn (note);
    else if (status == 0x80 || status == 0x90)
        engine.noteOff (note);
}

double BrulkBassAudioProcessor::getTailLengthSeconds() const { return 0.0; }
bool BrulkBassAudioProcessor::acceptsMidi() const { return true; }
bool BrulkBassAudioProcessor::producesMidi() const { return false; }
bool BrulkBassAudioProcessor::isMidiEffect() const { return false; }

juce::AudioProcessorEditor* BrulkBassAudioProcessor::createEditor()
{
    if (isHostedPlugIn (wrapperType))
        return createHostedEditor (*this);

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

    if (document.root == nullptr || ! document.root->hasTagName (StateNames::root))
        return;

    // The root's name is matched without regard to case, but saved states always spell it the one way.
    juce::ValueTree restored (StateNames::root);
    restored.copyPropertiesAndChildrenFrom (juce::ValueTree::fromXml (*document.root), nullptr);
    giveDefaultsForUnusableValues (restored, parameters);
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
        if (restored.getChildWithProperty (StateNames::id, id).isValid())
            continue;

        juce::ValueTree child (StateNames::parameter);
        child.setProperty (StateNames::id, id, nullptr);
        child.setProperty (StateNames::value, (double) parameters.getRawParameterValue (id)->load(), nullptr);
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
