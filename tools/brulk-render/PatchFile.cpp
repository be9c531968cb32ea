/*
 * Reads a patch file into the processor and turns the processor's state back into XML text. A
 * patch may be a binary saved state or a plain XML document. Either way it becomes an XmlElement
 * whose root tag must match the type of the processor's parameter tree. It is then encoded as
 * binary state again, so both forms reach the processor through setStateInformation alone.
 */
#include "PatchFile.h"

#include "RenderError.h"

namespace
{
std::unique_ptr<juce::XmlElement> readPatchDocument (const juce::MemoryBlock& data)
{
    // The binary form is tried first. When the data is not in that form, the bytes are parsed as
    // XML text.
    if (auto fromState = juce::AudioProcessor::getXmlFromBinary (data.getData(), (int) data.getSize()))
        return fromState;

    return juce::parseXML (data.toString());
}
} // namespace

void loadPatch (BrulkBassAudioProcessor& processor, const juce::File& file)
{
    juce::MemoryBlock data;

    if (! file.existsAsFile())
        throw RenderError ("cannot read patch " + quoted (file) + ": no such file");

    if (! file.loadFileAsData (data))
        throw RenderError ("cannot read patch " + quoted (file));

    const auto document = readPatchDocument (data);
    const auto rootType = processor.parameters.state.getType().toString();

    if (document == nullptr || ! document->hasTagName (rootType))
        throw RenderError ("cannot read patch " + quoted (file) + ": it is neither a " + rootType
                           + " document nor a saved state");

    juce::MemoryBlock state;
    // Encoding the checked document again gives setStateInformation the one binary form it reads,
    // whichever form the file had.
    juce::AudioProcessor::copyXmlToBinary (*document, state);
    processor.setStateInformation (state.getData(), (int) state.getSize());
}

juce::String patchDocument (BrulkBassAudioProcessor& processor)
{
    juce::MemoryBlock state;
    processor.getStateInformation (state);

    const auto document = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
    jassert (document != nullptr);

    juce::XmlElement::TextFormat format;
    // A fixed newline keeps the text the same on every platform.
    format.newLineChars = "\n";
    return document->toString (format);
}
