/*
 * Loads a patch from a file in one of two ways, and writes the patch in effect as a document. A
 * saved host state, bare or inside a VST3 preset, is parsed and handed over as it is. A document a
 * person wrote is first rebuilt entry by entry by checkedPatch, which turns names into numbers and
 * stops at the first mistake, giving its line. Both ways end in applyPatch, which packs the XML
 * into a binary state block for setStateInformation.
 */
#include "PatchFile.h"

#include "InputFile.h"
#include "NearestNames.h"
#include "ParameterSettings.h"
#include "StateDocument.h"
#include "UserError.h"
#include "Vst3PresetFile.h"

#include <algorithm>
#include <map>

namespace
{
bool isHostState (const juce::MemoryBlock& data)
{
    return isVst3Preset (data) || isStateBlock (data.getData(), data.getSize());
}

// The document of a state block, bare or inside a VST3 preset file.
ParsedDocument readHostState (const juce::MemoryBlock& data)
{
    if (! isVst3Preset (data))
        return readStateBlock (data.getData(), data.getSize());

    // A damaged VST3 container is reported in the document's error field, like a damaged state
    // block, so loadPatch words both the same way.
    try
    {
        const auto state = componentStateOf (data);
        return readStateBlock (state.getData(), state.getSize());
    }
    catch (const UserError& error)
    {
        return { {}, messageOf (error) };
    }
}

void checkAttributes (const juce::XmlElement& entry)
{
    // Only id and value are allowed; for anything else the nearer of the two is suggested, so an
    // attribute "valeu" is asked about "value".
    const juce::StringArray known { StateNames::id.toString(), StateNames::value.toString() };

    for (int i = 0; i < entry.getNumAttributes(); ++i)
    {
        const auto name = entry.getAttributeName (i);

        if (! known.contains (name))
            throw UserError ("unknown attribute '" + name + "' (did you mean '" + nearestNames (name, known, 1)[0] + "'?)");
    }
}

// One PARAM of a written patch, checked, as the instrument's state holds it: the value a number.
std::unique_ptr<juce::XmlElement> checkedEntry (juce::AudioProcessor& processor, const juce::XmlElement& entry)
{
    const auto parameterTag = StateNames::parameter.toString();

    if (! entry.hasTagName (parameterTag))
        throw UserError ("unknown element <" + entry.getTagName() + ">; a patch holds <" + parameterTag + "> elements");

    if (entry.getNumChildElements() > 0)
        throw UserError ("a <" + parameterTag + "> holds no elements");

    checkAttributes (entry);

    if (! entry.hasAttribute (StateNames::id))
        throw UserError ("a <" + parameterTag + "> without an id");

    const auto id = entry.getStringAttribute (StateNames::id);
    // The checked element is built afresh with only the id and, where given, the value as a
    // number, so an item name such as "Square" becomes its index.
    auto checked = std::make_unique<juce::XmlElement> (parameterTag);
    checked->setAttribute (StateNames::id, id);

    if (! entry.hasAttribute (StateNames::value))
        findParameter (processor, id);
    else
        checked->setAttribute (StateNames::value, (double) readParameterValue (processor, id, entry.getStringAttribute (StateNames::value)).value);

    return checked;
}

std::unique_ptr<juce::XmlElement> checkedPatch (juce::AudioProcessor& processor, const juce::XmlElement& written,
                                                const ElementLines& lines)
{
    auto checked = std::make_unique<juce::XmlElement> (written.getTagName());
    std::map<juce::String, int> firstLines;

    for (const auto* entry : written.getChildIterator())
    {
        // Read before the try so that the line is known to the message of any error the entry
        // raises.
        const auto line = lines.at (entry);

        try
        {
            auto checkedOne = checkedEntry (processor, *entry);
            const auto id = checkedOne->getStringAttribute (StateNames::id);

            if (const auto first = firstLines.find (id); first != firstLines.end())
                throw UserError (id + " is set twice, first on line " + juce::String (first->second));

            // Only the first line of each id is kept, so a third setting of it still cites the
            // first.
            firstLines[id] = line;
            checked->addChildElement (checkedOne.release());
        }
        catch (const UserError& error)
        {
            throw UserError ("line " + juce::String (line) + ": " + messageOf (error));
        }
    }

    return checked;
}
} // namespace

void loadPatch (BrulkBassAudioProcessor& processor, const juce::File& file)
{
    // The limit is asked for so that at most one byte beyond it comes back, which the next check
    // turns into an error.
    const auto data = readInputFile (file, largestPatchFileBytes, "patch " + quoted (file));

    if ((juce::int64) data.getSize() > largestPatchFileBytes)
        throw UserError ("cannot read patch " + quoted (file) + ": it is larger than "
                         + juce::String (largestPatchFileBytes / 1024) + " kB, the most a patch file may be");

    const auto hostState = isHostState (data);
    ElementLines lines;
    // Lines are filled only for a written document; a host state has none and is never checked.
    const auto document = hostState ? readHostState (data)
                                    : parseDocument (static_cast<const char*> (data.getData()), data.getSize(), lines);
    const auto rootType = StateNames::root.toString();

    if (document.root == nullptr)
        throw UserError ("cannot read patch " + quoted (file) + ": " + document.error);

    if (! document.root->hasTagName (rootType))
        throw UserError ("cannot read patch " + quoted (file) + ": it is neither a " + rootType
                         + " document nor a saved state");

    if (hostState)
        return applyPatch (processor, *document.root);

    try
    {
        applyPatch (processor, *checkedPatch (processor, *document.root, lines));
    }
    catch (const UserError& error)
    {
        throw UserError ("cannot read patch " + quoted (file) + ": " + messageOf (error));
    }
}

void applyPatch (BrulkBassAudioProcessor& processor, const juce::XmlElement& patch)
{
    juce::MemoryBlock state;
    // The XML is packed with copyXmlToBinary so that it reaches setStateInformation as a binary
    // state block rather than as text.
    juce::AudioProcessor::copyXmlToBinary (patch, state);
    processor.setStateInformation (state.getData(), (int) state.getSize());
}

// Made from the parameters rather than from the state's tree, which also keeps whatever else a
// restored state held.
juce::String patchDocument (BrulkBassAudioProcessor& processor)
{
    // In the order of a saved state.
    auto parameters = rangedParameters (processor);
    std::sort (parameters.begin(), parameters.end(), [] (auto* a, auto* b) { return a->getParameterID() < b->getParameterID(); });

    juce::ValueTree patch (StateNames::root);

    for (auto* parameter : parameters)
    {
        juce::ValueTree entry (StateNames::parameter);
        entry.setProperty (StateNames::id, parameter->getParameterID(), nullptr);
        // The raw parameter value is in the parameter's own unit, not normalised.
        entry.setProperty (StateNames::value, (double) processor.parameters.getRawParameterValue (parameter->getParameterID())->load(), nullptr);
        patch.appendChild (entry, nullptr);
    }

    juce::XmlElement::TextFormat format;
    // Line ends are a bare newline whatever the platform.
    format.newLineChars = "\n";
    return patch.createXml()->toString (format);
}
