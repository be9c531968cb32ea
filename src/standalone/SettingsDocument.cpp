#include "SettingsDocument.h"

#include "StateDocument.h"
#include "WindowZoom.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

namespace
{
const juce::String propertiesTag { "PROPERTIES" };
const juce::String valueTag { "VALUE" };
const juce::String nameAttribute { "name" };
const juce::String textAttribute { "val" };

// The device manager's set-up. The framework reads each of its texts as it is, and its numbers with
// readers that keep the digits in an int, which overflows (undefined behaviour) on a long run of
// digits: a number is taken only in the plain form the framework writes, short enough to fit.
const juce::String deviceSetupTag { "DEVICESETUP" };
const juce::String midiInputTag { "MIDIINPUT" };
constexpr int maxWholeDigits = 9;      // fits an int
constexpr int maxFractionDigits = 17;  // a double's precision
// Far more than any machine has. The framework lists the inputs it remembers by appending one
// element at a time, which takes time growing with the square of their number.
constexpr int maxChannels = 1024;
constexpr int maxMidiInputs = 256;

bool isDecimal (const juce::String& text, bool fractionAllowed)
{
    const auto whole = text.upToFirstOccurrenceOf (".", false, false);
    const auto fraction = text.fromFirstOccurrenceOf (".", false, false);
    const auto isDigits = [] (const juce::String& digits, int maxLength)
    {
        return digits.length() <= maxLength && digits.containsOnly ("0123456789");
    };

    return whole.isNotEmpty() && isDigits (whole, maxWholeDigits)
        && (! text.containsChar ('.') || (fractionAllowed && isDigits (fraction, maxFractionDigits)));
}

bool isText (const juce::String&) { return true; }
bool isRate (const juce::String& text) { return isDecimal (text, true); }
bool isCount (const juce::String& text) { return isDecimal (text, false); }

// One bit per channel, lowest first.
bool isChannelSet (const juce::String& text)
{
    return text.isNotEmpty() && text.length() <= maxChannels && text.containsOnly ("01");
}

// An attribute the framework reads, and whether a value of it is sound.
struct Attribute
{
    const char* name;
    bool (*isSound) (const juce::String& value);
};

const Attribute deviceSetupAttributes[] = {
    { "deviceType", isText },
    { "audioDeviceName", isText },
    { "audioInputDeviceName", isText },
    { "audioOutputDeviceName", isText },
    { "defaultMidiOutput", isText },
    { "defaultMidiOutputDevice", isText },
    { "audioDeviceRate", isRate },
    { "audioDeviceBufferSize", isCount },
    { "audioDeviceInChans", isChannelSet },
    { "audioDeviceOutChans", isChannelSet },
};

const Attribute midiInputAttributes[] = {
    { "name", isText },
    { "identifier", isText },
};

// Copies the attributes the framework reads, in their order; false when one of them is not sound.
template <size_t count>
bool copyAttributes (const juce::XmlElement& from, juce::XmlElement& to, const Attribute (&read)[count])
{
    for (int i = 0; i < from.getNumAttributes(); ++i)
    {
        const auto name = from.getAttributeName (i);
        const auto* attribute = std::find_if (std::begin (read), std::end (read), [&] (const Attribute& a) { return name == a.name; });

        if (attribute == std::end (read))
            continue;

        if (! attribute->isSound (from.getAttributeValue (i)))
            return false;

        to.setAttribute (name, from.getAttributeValue (i));
    }

    return true;
}

// The set-up rebuilt from what the framework reads of it, when all of that is sound.
std::unique_ptr<juce::XmlElement> cleanDeviceSetup (const juce::XmlElement& setup)
{
    auto clean = std::make_unique<juce::XmlElement> (deviceSetupTag);

    if (setup.getTagName() != deviceSetupTag || ! copyAttributes (setup, *clean, deviceSetupAttributes))
        return {};

    std::vector<std::unique_ptr<juce::XmlElement>> inputs;

    for (const auto* input : setup.getChildWithTagNameIterator (midiInputTag))
    {
        if ((int) inputs.size() == maxMidiInputs)
            return {};

        inputs.push_back (std::make_unique<juce::XmlElement> (midiInputTag));
        copyAttributes (*input, *inputs.back(), midiInputAttributes);
    }

    // Prepending in reverse keeps their order without walking the list each time.
    for (auto input = inputs.rbegin(); input != inputs.rend(); ++input)
        clean->prependChildElement (input->release());

    return clean;
}

// Each check gives the setting's value rebuilt, an empty text when none is stored, or nothing when
// the stored value is damaged.
using Checked = std::optional<juce::String>;

// Stored as a child element, or as its text (which today's version writes empty for the default devices).
Checked deviceSetup (const juce::XmlElement& value)
{
    std::unique_ptr<juce::XmlElement> clean;

    if (const auto* setup = value.getFirstChildElement())
        clean = cleanDeviceSetup (*setup);
    else if (const auto text = value.getStringAttribute (textAttribute); text.isEmpty())
        return juce::String();
    else if (const auto parsed = parseElementsOnly (text.toRawUTF8(), text.getNumBytesAsUTF8()); parsed.root != nullptr)
        clean = cleanDeviceSetup (*parsed.root);

    if (clean == nullptr)
        return std::nullopt;

    return clean->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());
}

// The framework's base64: the byte count in decimal, a dot, then six bits per character from this
// alphabet. Its decoder allocates whatever the count says, so the form is checked first.
const juce::String base64Alphabet { ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+" };

std::optional<juce::MemoryBlock> fromBase64 (const juce::String& text)
{
    const auto count = text.upToFirstOccurrenceOf (".", false, false);
    const auto characters = text.fromFirstOccurrenceOf (".", false, false);

    if (! text.containsChar ('.') || ! isDecimal (count, false) || ! characters.containsOnly (base64Alphabet))
        return std::nullopt;

    const auto bytes = (size_t) count.getLargeIntValue();

    if ((size_t) characters.length() != (bytes * 8 + 5) / 6)
        return std::nullopt;

    juce::MemoryBlock block;
    block.fromBase64Encoding (text);
    return block;
}

// A value stored as text; an element in its place is damage.
Checked storedText (const juce::XmlElement& value)
{
    if (value.getFirstChildElement() != nullptr)
        return std::nullopt;

    return value.getStringAttribute (textAttribute);
}

// A state block the state reader reads; what the processor then takes of it is its own rule.
Checked sound (const juce::XmlElement& value)
{
    const auto text = storedText (value);

    if (! text.has_value() || text->isEmpty())
        return text;

    const auto block = fromBase64 (*text);

    if (! block.has_value() || readStateBlock (block->getData(), block->getSize()).root == nullptr)
        return std::nullopt;

    return block->toBase64Encoding();
}

Checked flag (const juce::XmlElement& value)
{
    const auto text = storedText (value);

    if (text == "0" || text == "1")
        return text;

    return std::nullopt;
}

// A name as a file or a preset has one: one line, printable, not empty.
constexpr int maxNameLength = 255;

Checked name (const juce::XmlElement& value)
{
    const auto text = storedText (value);

    if (! text.has_value() || text->isEmpty() || text->length() > maxNameLength)
        return std::nullopt;

    for (const auto c : *text)
        if (c < 0x20 || c == 0x7f)
            return std::nullopt;

    return text;
}

// A file's absolute path, on one line.
constexpr int maxPathLength = 4096;

Checked path (const juce::XmlElement& value)
{
    const auto text = storedText (value);

    if (! text.has_value() || text->length() > maxPathLength || ! juce::File::isAbsolutePath (*text)
        || text->containsAnyOf ("\n\r"))
        return std::nullopt;

    return text;
}

Checked zoom (const juce::XmlElement& value)
{
    const auto text = storedText (value);

    if (text.has_value() && WindowZoom::stepFromText (*text).has_value())
        return text;

    return std::nullopt;
}

struct SettingCheck
{
    const juce::String& name;
    Checked (*check) (const juce::XmlElement& value);
};

const SettingCheck settingChecks[] = {
    { SettingNames::audioSetup, deviceSetup },
    { SettingNames::sound, sound },
    { SettingNames::muteInput, flag },
    { SettingNames::soundName, name },
    { SettingNames::soundChanged, flag },
    { SettingNames::soundFile, path },
    { SettingNames::zoom, zoom },
};
} // namespace

SettingsReading readSettings (const char* text, size_t length)
{
    SettingsReading reading;
    const auto document = parseElementsOnly (text, length);

    if (document.root == nullptr)
    {
        reading.error = document.error;
        return reading;
    }

    if (document.root->getTagName() != propertiesTag)
    {
        reading.error = "the document is not " + propertiesTag;
        return reading;
    }

    // As in the framework's properties file, the last value of a name is the one that counts.
    for (const auto& setting : settingChecks)
    {
        const juce::XmlElement* last = nullptr;

        for (const auto* value : document.root->getChildWithTagNameIterator (valueTag))
            if (value->getStringAttribute (nameAttribute) == setting.name)
                last = value;

        if (last == nullptr)
            continue;

        if (const auto checked = setting.check (*last); ! checked.has_value())
            reading.damaged.add (setting.name);
        else if (checked->isNotEmpty())
            reading.values.set (setting.name, *checked);
    }

    return reading;
}

juce::String writeSettings (const juce::StringPairArray& values)
{
    juce::XmlElement document (propertiesTag);

    for (int i = 0; i < values.size(); ++i)
    {
        const auto& text = values.getAllValues()[i];
        auto* value = document.createNewChildElement (valueTag);
        value->setAttribute (nameAttribute, values.getAllKeys()[i]);

        if (auto element = parseElementsOnly (text.toRawUTF8(), text.getNumBytesAsUTF8()).root)
            value->addChildElement (element.release());
        else
            value->setAttribute (textAttribute, text);
    }

    return document.toString();
}
