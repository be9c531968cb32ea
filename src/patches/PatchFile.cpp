#include "PatchFile.h"

#include "UserError.h"
#include "StateDocument.h"
#include "Vst3PresetFile.h"

namespace
{
ParsedDocument readPatchDocument (const juce::MemoryBlock& data)
{
    if (isVst3Preset (data))
    {
        try
        {
            const auto state = componentStateOf (data);
            return readStateBlock (state.getData(), state.getSize());
        }
        catch (const UserError& error)
        {
            return { {}, error.what() };
        }
    }

    if (isStateBlock (data.getData(), data.getSize()))
        return readStateBlock (data.getData(), data.getSize());

    return parseDocument (static_cast<const char*> (data.getData()), data.getSize());
}
} // namespace

void loadPatch (BrulkBassAudioProcessor& processor, const juce::File& file)
{
    juce::MemoryBlock data;

    if (! file.existsAsFile())
        throw UserError ("cannot read patch " + quoted (file) + ": no such file");

    if (! file.loadFileAsData (data))
        throw UserError ("cannot read patch " + quoted (file));

    const auto document = readPatchDocument (data);
    const auto rootType = processor.parameters.state.getType().toString();

    if (document.root == nullptr)
        throw UserError ("cannot read patch " + quoted (file) + ": " + document.error);

    if (! document.root->hasTagName (rootType))
        throw UserError ("cannot read patch " + quoted (file) + ": it is neither a " + rootType
                           + " document nor a saved state");

    applyPatch (processor, *document.root);
}

void applyPatch (BrulkBassAudioProcessor& processor, const juce::XmlElement& patch)
{
    juce::MemoryBlock state;
    juce::AudioProcessor::copyXmlToBinary (patch, state);
    processor.setStateInformation (state.getData(), (int) state.getSize());
}

juce::String patchDocument (BrulkBassAudioProcessor& processor)
{
    juce::MemoryBlock state;
    processor.getStateInformation (state);

    const auto document = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
    jassert (document != nullptr);

    juce::XmlElement::TextFormat format;
    format.newLineChars = "\n";
    return document->toString (format);
}
