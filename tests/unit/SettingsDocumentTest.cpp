/*
 * Tests the standalone settings reader and writer against the framework's properties-file form.
 * readSettings takes raw bytes and returns a SettingsReading: an error text, the names of damaged
 * values, and the values kept. writeSettings turns such values back into a document. The helpers
 * build the inputs: a device set-up like the framework writes, a sound that differs from the
 * default taken from the processor's state, a full document whose settings can be swapped one at a
 * time, and a hand-built state block. The tests cover round trips through juce::PropertiesFile,
 * dropping content the player does not read, refusing whole documents, and leaving out single
 * damaged values.
 */
#include "PluginProcessor.h"
#include "standalone/SettingsDocument.h"

#include <juce_data_structures/juce_data_structures.h>

#include <gtest/gtest.h>

namespace
{
// readSettings takes a byte pointer and a length, so the length is the UTF-8 byte count, not the
// character count; for "é" that is 2 bytes for 1 character.
SettingsReading read (const juce::String& text)
{
    return readSettings (text.toRawUTF8(), text.getNumBytesAsUTF8());
}

// A device set-up as the framework's device manager writes it.
std::unique_ptr<juce::XmlElement> frameworkDeviceSetup()
{
    auto setup = std::make_unique<juce::XmlElement> ("DEVICESETUP");
    setup->setAttribute ("deviceType", "ALSA");
    setup->setAttribute ("audioOutputDeviceName", "Built-in Audio Analog Stereo");
    // The empty input device name stays an attribute, so the round trip below must keep empty
    // attributes too.
    setup->setAttribute ("audioInputDeviceName", "");
    setup->setAttribute ("audioDeviceRate", 44100.0);
    setup->setAttribute ("audioDeviceBufferSize", 256);
    // Channel masks are stored as a binary string: 3 becomes "11", which sets channels 0 and 1.
    setup->setAttribute ("audioDeviceOutChans", juce::BigInteger (3).toString (2));

    // The second name has an ampersand and angle brackets, so these escaped characters must come
    // through the reader unchanged.
    for (const auto* name : { "Keyboard", "Pads & Knobs <2>" })
    {
        auto* input = setup->createNewChildElement ("MIDIINPUT");
        input->setAttribute ("name", name);
        input->setAttribute ("identifier", juce::String ("hw:1,0,") + name);
    }

    return setup;
}

// A sound other than the default, as the player stores it.
juce::String storedSound()
{
    BrulkBassAudioProcessor processor;
    // setValueNotifyingHost takes a normalised 0 to 1 value. Moving one parameter off its default
    // makes this state differ from a fresh processor's.
    processor.parameters.getParameter ("filter_cutoff")->setValueNotifyingHost (0.25f);

    juce::MemoryBlock block;
    processor.getStateInformation (block);
    // JUCE's form puts the byte count before a dot and then the encoded characters. The
    // damaged-sound cases below alter exactly this count-and-text layout.
    return block.toBase64Encoding();
}

juce::PropertiesFile::Options propertiesOptions()
{
    juce::PropertiesFile::Options options;
    // A negative delay turns off the timed save, so the file is written only by the explicit
    // save() call.
    options.millisecondsBeforeSaving = -1;
    return options;
}

// Every setting, each intact, as VALUE elements; one of them can be given in another form.
juce::String settingsDocument (const juce::String& replacedName = {}, const juce::String& replacement = {})
{
    // Each setting's name constant is paired with its stored element. The element names are the
    // strings on disk, so the sound setting appears as filterState.
    const std::pair<juce::String, juce::String> values[] = {
        { SettingNames::audioSetup, R"(<VALUE name="audioSetup"><DEVICESETUP deviceType="ALSA" audioDeviceRate="48000.0"/></VALUE>)" },
        { SettingNames::sound, R"(<VALUE name="filterState" val=")" + storedSound() + R"("/>)" },
        { SettingNames::muteInput, R"(<VALUE name="shouldMuteInput" val="1"/>)" },
        { SettingNames::soundName, R"(<VALUE name="soundName" val="Brulk Growl &amp; a 'bit' more"/>)" },
        { SettingNames::soundChanged, R"(<VALUE name="soundChanged" val="1"/>)" },
        { SettingNames::zoom, R"(<VALUE name="zoom" val="125"/>)" },
        { SettingNames::soundFile, R"(<VALUE name="soundFile" val="/home/me/.local/share/Brulk Bass/Patches/Wobble.xml"/>)" },
    };

    juce::String text ("<PROPERTIES>");
    for (const auto& [name, value] : values)
        text << (name == replacedName ? replacement : value);
    return text + "</PROPERTIES>";
}

// Turns arbitrary bytes into a stored sound value, so cases can feed the reader bytes no processor
// would write.
juce::String base64Of (const std::string& bytes)
{
    return juce::MemoryBlock (bytes.data(), bytes.size()).toBase64Encoding();
}

// A state block around the text, as the processor writes one.
std::string stateBlock (const std::string& text)
{
    juce::MemoryOutputStream block;
    // The block is a four-byte marker, then a JUCE writeInt length (little-endian), the text, and
    // a trailing zero byte.
    block.write ("VC2!", 4);
    // The length counts the text alone, without the trailing zero.
    block.writeInt ((int) text.size());
    block.write (text.data(), text.size());
    block.writeByte (0);
    return block.toString().toStdString();
}
} // namespace

// What today's version wrote must load as it did, and what is written must load in today's version.
TEST (SettingsDocument, ReadsAndWritesTheFrameworksPropertiesFileAlike)
{
    const auto setup = frameworkDeviceSetup();
    const auto sound = storedSound();
    const juce::TemporaryFile written (".settings");

    {
        // The framework's own PropertiesFile writes this document, so the reader is tested on the
        // real on-disk form.
        juce::PropertiesFile framework (written.getFile(), propertiesOptions());
        framework.setValue (SettingNames::audioSetup, setup.get());
        framework.setValue (SettingNames::sound, sound);
        framework.setValue (SettingNames::muteInput, true);
        // Saving happens inside a scope so the framework's object is gone before the file is read.
        ASSERT_TRUE (framework.save());
    }

    const auto reading = read (written.getFile().loadFileAsString());
    ASSERT_EQ (reading.error, "");
    EXPECT_TRUE (reading.damaged.isEmpty());
    // Only the three values that were set come back; nothing else the framework writes becomes a
    // setting.
    EXPECT_EQ (reading.values.size(), 3);
    // The set-up is compared as parsed XML, because attribute order and layout of the stored text
    // need not match.
    EXPECT_TRUE (juce::parseXML (reading.values[SettingNames::audioSetup])->isEquivalentTo (setup.get(), false));
    EXPECT_EQ (reading.values[SettingNames::sound], sound);
    // The framework stores a bool true as "1".
    EXPECT_EQ (reading.values[SettingNames::muteInput], "1");

    const juce::TemporaryFile rewritten (".settings");
    // The writer's output is then opened by the framework, which tests the other direction.
    ASSERT_TRUE (rewritten.getFile().replaceWithText (writeSettings (reading.values), false, false, nullptr));
    const juce::PropertiesFile framework (rewritten.getFile(), propertiesOptions());
    EXPECT_TRUE (framework.getXmlValue (SettingNames::audioSetup)->isEquivalentTo (setup.get(), false));
    EXPECT_EQ (framework.getValue (SettingNames::sound), sound);
    EXPECT_TRUE (framework.getBoolValue (SettingNames::muteInput, false));
}

// The player is given only the settings it reads, and of the device set-up only what the framework reads.
TEST (SettingsDocument, KeepsOnlyWhatThePlayerReads)
{
    // The input mixes content to keep with content to drop: an XML declaration, a comment, an
    // unknown attribute and element inside the set-up, an unread setting (windowX), a VALUE
    // without a name, and a non-VALUE element that carries a real setting's name.
    const auto reading = read (R"(<?xml version="1.0" encoding="UTF-8"?>
        <!-- edited by hand -->
        <PROPERTIES>
          <VALUE name="audioSetup">
            <DEVICESETUP deviceType="JACK" audioDeviceRate="48000" future="x">
              <MIDIINPUT name="a" identifier="1" future="y"/><OTHER/><MIDIINPUT name="b" identifier="2"/>
            </DEVICESETUP>
          </VALUE>
          <VALUE name="windowX" val="10"/>
          <VALUE val="without a name"/>
          <OTHER name="shouldMuteInput" val="1"/>
        </PROPERTIES>)");

    ASSERT_EQ (reading.error, "");
    EXPECT_TRUE (reading.damaged.isEmpty());
    // Only the set-up survives. shouldMuteInput under OTHER is dropped because only VALUE elements
    // are read.
    EXPECT_EQ (reading.values.getAllKeys(), juce::StringArray (SettingNames::audioSetup));
    // The set-up comes back compact, without the future attributes or the OTHER child, but both
    // MIDIINPUT children stay in their order.
    EXPECT_EQ (reading.values[SettingNames::audioSetup],
               R"(<DEVICESETUP deviceType="JACK" audioDeviceRate="48000"><MIDIINPUT name="a" identifier="1"/><MIDIINPUT name="b" identifier="2"/></DEVICESETUP>)");

    // Today's version writes an empty set-up while the default devices are in use.
    const auto defaults = read (R"(<PROPERTIES><VALUE name="audioSetup" val=""/></PROPERTIES>)");
    // An empty set-up text counts as absent rather than damaged.
    EXPECT_EQ (defaults.values.size(), 0);
    EXPECT_TRUE (defaults.damaged.isEmpty());
}

// Each case must be refused as a whole: the reading gives an error naming the cause and keeps no
// values, unlike the per-value damage tested below.
TEST (SettingsDocument, RefusesADocumentThatIsNotWholeSettings)
{
    struct Case { const char* name; std::string text; const char* error; };
    // The cut-off case keeps the first 300 characters of the full document, so it ends inside a
    // token. The deep case opens 100000 elements, far past a 64-level limit.
    const Case cases[] = {
        { "a processing instruction (the framework's parser loops on it)",
          "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n<?x ?>text</PROPERTIES>", "line 3: a processing instruction" },
        { "text", "<PROPERTIES><VALUE name=\"shouldMuteInput\" val=\"1\"/>junk</PROPERTIES>", "line 1: text content" },
        { "character data in a section", "<PROPERTIES><![CDATA[x]]></PROPERTIES>", "line 1: text content" },
        { "another document", "<PARAMETERS/>", "the document is not PROPERTIES" },
        { "cut off", settingsDocument().substring (0, 300).toStdString(), "line 1: unclosed token" },
        { "empty", "", "line 1: no element found" },
        { "binary, in the framework's other format", "PROP\xff\xff\xff\x7f", "the text is not UTF-8" },
        { "not UTF-8", "<PROPERTIES><VALUE name=\"\xc0\xaf\"/></PROPERTIES>", "the text is not UTF-8" },
        { "nested far too deep", "<PROPERTIES>" + juce::String::repeatedString ("<a>", 100000).toStdString(),
          "line 1: elements nested deeper than 64" },
        { "entities that expand", "<!DOCTYPE p [<!ENTITY a \"aaaaaaaaaa\">]><PROPERTIES/>", "line 1: a document type declaration" },
    };

    for (const auto& c : cases)
    {
        // Labels any failure with the case name, since all cases share one loop.
        SCOPED_TRACE (c.name);
        // The std::string bytes go straight to the reader, not through juce::String, so invalid
        // UTF-8 reaches it unchanged.
        const auto reading = readSettings (c.text.data(), c.text.size());
        EXPECT_EQ (reading.error, c.error);
        EXPECT_EQ (reading.values.size(), 0);
    }
}

// Each stored value is checked before the framework's readers see it, which overflow an int, allocate
// what a number says or loop; a damaged one is left out and the others are kept.
TEST (SettingsDocument, LeavesOutADamagedValueAndKeepsTheOthers)
{
    // Each lambda wraps one setting's stored text in its VALUE element, so a case states only the
    // damaged part.
    const auto setup = [] (const juce::String& attributes) { return "<VALUE name=\"audioSetup\"><DEVICESETUP " + attributes + "/></VALUE>"; };
    const auto sound = [] (const juce::String& text) { return "<VALUE name=\"filterState\" val=\"" + text + "\"/>"; };
    const auto mute = [] (const juce::String& text) { return "<VALUE name=\"shouldMuteInput\" val=\"" + text + "\"/>"; };
    const auto name = [] (const juce::String& text) { return "<VALUE name=\"soundName\" val=\"" + text + "\"/>"; };
    const auto zoom = [] (const juce::String& text) { return "<VALUE name=\"zoom\" val=\"" + text + "\"/>"; };
    const auto file = [] (const juce::String& text) { return "<VALUE name=\"soundFile\" val=\"" + text + "\"/>"; };

    // Builds a set-up with 257 inputs, each with a distinct name and identifier, which the reader
    // must reject as too many.
    juce::String manyInputs ("<VALUE name=\"audioSetup\"><DEVICESETUP>");
    for (int i = 0; i < 257; ++i)
        manyInputs << "<MIDIINPUT name=\"" << i << "\" identifier=\"" << i << "\"/>";
    manyInputs << "</DEVICESETUP></VALUE>";

    struct Case { const char* what; juce::String name; juce::String value; };
    // Each case breaks one setting in a way listed in its description: numbers too long, negative,
    // fractional or overflowing; counts that do not match the data; values given as elements;
    // names with line breaks or control characters; zoom values between steps; relative paths.
    const Case cases[] = {
        { "a set-up text that is not well-formed", SettingNames::audioSetup, R"(<VALUE name="audioSetup" val="&lt;DEVICESETUP"/>)" },
        { "a set-up text with a processing instruction", SettingNames::audioSetup,
          R"(<VALUE name="audioSetup" val="&lt;DEVICESETUP&gt;&lt;?x ?&gt;text&lt;/DEVICESETUP&gt;"/>)" },
        { "another element", SettingNames::audioSetup, R"(<VALUE name="audioSetup"><SETUP/></VALUE>)" },
        { "a rate with a long exponent", SettingNames::audioSetup, setup (R"(audioDeviceRate="1e99999999999")") },
        { "a rate of ten digits", SettingNames::audioSetup, setup (R"(audioDeviceRate="1234567890")") },
        { "a rate with 18 decimals", SettingNames::audioSetup, setup (R"(audioDeviceRate="48000.000000000000000001")") },
        { "a negative rate", SettingNames::audioSetup, setup (R"(audioDeviceRate="-48000")") },
        { "a rate with a comma", SettingNames::audioSetup, setup (R"(audioDeviceRate="48000,0")") },
        { "the lowest int as a buffer size", SettingNames::audioSetup, setup (R"(audioDeviceBufferSize="-2147483648")") },
        { "a buffer size with a fraction", SettingNames::audioSetup, setup (R"(audioDeviceBufferSize="256.0")") },
        { "channels that are not bits", SettingNames::audioSetup, setup (R"(audioDeviceOutChans="11x")") },
        { "no channels at all", SettingNames::audioSetup, setup (R"(audioDeviceInChans="")") },
        { "1025 channels", SettingNames::audioSetup, setup ("audioDeviceOutChans=\"" + juce::String::repeatedString ("1", 1025) + "\"") },
        { "257 MIDI inputs", SettingNames::audioSetup, manyInputs },
        { "a sound of -1 bytes", SettingNames::sound, sound ("-1.AAAA") },
        { "a sound whose count overflows", SettingNames::sound, sound ("99999999999.AAAA") },
        { "a sound of 2 GB in four characters", SettingNames::sound, sound ("2000000000.AAAA") },
        { "a sound with a character outside the alphabet", SettingNames::sound, sound ("3.AA!A") },
        { "a sound without a count", SettingNames::sound, sound ("AAAA") },
        { "a sound as an element", SettingNames::sound, R"(<VALUE name="filterState"><PARAMETERS/></VALUE>)" },
        { "a sound that is no state block", SettingNames::sound, sound (base64Of ("just some bytes")) },
        { "a sound whose text is cut off", SettingNames::sound,
          sound (base64Of (stateBlock (R"(<PARAMETERS><PARAM id="filter_cutoff" value="400.0"/>)"))) },
        { "a sound whose text declares entities", SettingNames::sound,
          sound (base64Of (stateBlock (R"(<!DOCTYPE p [<!ENTITY a "aa">]><PARAMETERS/>)"))) },
        { "a muting of 2", SettingNames::muteInput, mute ("2") },
        { "a muting of 20 digits", SettingNames::muteInput, mute ("99999999999999999999") },
        { "a muting as an element", SettingNames::muteInput, R"(<VALUE name="shouldMuteInput"><ON/></VALUE>)" },
        { "an empty name", SettingNames::soundName, name ("") },
        { "a name of two lines", SettingNames::soundName, name ("Brulk&#10;Growl") },
        { "a name with a control character", SettingNames::soundName, name ("Brulk&#x7f;") },
        { "a name of 256 characters", SettingNames::soundName, name (juce::String::repeatedString ("n", 256)) },
        { "a name as an element", SettingNames::soundName, R"(<VALUE name="soundName"><NAME/></VALUE>)" },
        { "changed as yes", SettingNames::soundChanged, R"(<VALUE name="soundChanged" val="yes"/>)" },
        { "a zoom between the steps", SettingNames::zoom, zoom ("110") },
        { "a zoom with its unit", SettingNames::zoom, zoom ("100 %") },
        { "a zoom of 0", SettingNames::zoom, zoom ("0") },
        { "a relative patch file", SettingNames::soundFile, file ("Patches/Wobble.xml") },
        { "a patch file on two lines", SettingNames::soundFile, file ("/home/player/Patches/Wob&#10;ble.xml") },
    };

    // The untouched document is the baseline that each damaged reading is compared against.
    const auto intact = read (settingsDocument());
    ASSERT_EQ (intact.values.size(), 7);
    // The &amp; in the attribute is read back as a plain ampersand, and the quotes stay as they
    // are.
    EXPECT_EQ (intact.values[SettingNames::soundName], "Brulk Growl & a 'bit' more");
    EXPECT_EQ (intact.values[SettingNames::zoom], "125");

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Only the setting named in the case is replaced; the other six stay intact.
        const auto reading = read (settingsDocument (c.name, c.value));
        EXPECT_EQ (reading.error, "");
        // The damaged list names exactly that one setting, and the document as a whole still reads
        // without error.
        EXPECT_EQ (reading.damaged, juce::StringArray (c.name));

        auto expected = intact.values;
        // The expected values are the baseline minus the damaged name, so the other six must come
        // through unchanged.
        expected.remove (juce::StringRef (c.name));
        EXPECT_EQ (reading.values, expected);
    }
}
