/*
 * Tests how the processor saves and restores its state block: a 4-byte magic number and a 4-byte
 * length, both little-endian, then single-line XML text and a zero byte. The helpers build such
 * blocks by hand, sometimes with a wrong magic, a wrong length or bytes that are not UTF-8, and
 * they read parameter values back in each parameter's own range. The tests check the exact saved
 * form, round trips, and the rules for missing, unknown, out-of-range and non-finite values. They
 * also check that each malformed block leaves both the values and the next save unchanged.
 */
#include "PluginProcessor.h"

#include <gtest/gtest.h>

namespace
{
// Written with writeInt, this value lands in the block as the bytes 0x56 0x43 0x32 0x21, the order
// the first test checks.
constexpr juce::uint32 stateMagic = 0x21324356;

juce::MemoryBlock save (BrulkBassAudioProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

void restore (BrulkBassAudioProcessor& processor, const juce::MemoryBlock& block)
{
    processor.setStateInformation (block.getData(), (int) block.getSize());
}

juce::String xmlTextOf (const juce::MemoryBlock& block)
{
    // Skips the 8-byte header and drops the trailing zero byte, so a 100-byte block yields 91
    // bytes of text.
    return juce::String::fromUTF8 (static_cast<const char*> (block.getData()) + 8, (int) block.getSize() - 9);
}

// A state block with the given text and length field, in the wrapper the processor writes.
juce::MemoryBlock wrap (const juce::String& xml, juce::int32 lengthField, juce::uint32 magic = stateMagic)
{
    juce::MemoryOutputStream out;
    out.writeInt ((int) magic);
    // The length is written as given, not measured, so tests can pass 0, a negative number or one
    // that disagrees with the text.
    out.writeInt (lengthField);
    out << xml;
    // This is the zero byte that the processor itself writes after the text.
    out.writeByte (0);
    return out.getMemoryBlock();
}

// The same wrapper around raw bytes, which need not be valid text.
juce::MemoryBlock wrapBytes (const char* bytes)
{
    juce::MemoryOutputStream out;
    out.writeInt ((int) stateMagic);
    out.writeInt ((int) std::strlen (bytes));
    // No zero byte is appended afterwards, so in the lead-byte case the stray byte is the very
    // last one in the block.
    out.write (bytes, std::strlen (bytes));
    return out.getMemoryBlock();
}

juce::MemoryBlock wrap (const juce::String& xml)
{
    // Measures the text in UTF-8 bytes, the unit the length field counts.
    return wrap (xml, (juce::int32) xml.getNumBytesAsUTF8());
}

std::vector<float> rawValues (BrulkBassAudioProcessor& processor)
{
    std::vector<float> values;
    for (auto* p : processor.getParameters())
        values.push_back (dynamic_cast<juce::RangedAudioParameter*> (p)->convertFrom0to1 (p->getValue()));
    return values;
}

// Moves every parameter to a legal value away from its default.
void changeEveryParameter (BrulkBassAudioProcessor& processor, float normalised)
{
    // If the target lies within 0.05 of a parameter's default, its mirror is used instead: with a
    // default of 0.3 and a target of 0.3, the parameter goes to 0.7.
    for (auto* p : processor.getParameters())
        p->setValueNotifyingHost (std::abs (normalised - p->getDefaultValue()) < 0.05f ? 1.0f - normalised : normalised);
}

float rawValue (BrulkBassAudioProcessor& processor, const char* id)
{
    return processor.parameters.getRawParameterValue (id)->load();
}

std::unique_ptr<juce::XmlElement> parse (const juce::MemoryBlock& block)
{
    return juce::parseXML (xmlTextOf (block));
}
} // namespace

TEST (StatePersistence, SavesAWrappedSingleLineDocumentInIdentifierOrder)
{
    BrulkBassAudioProcessor processor;
    const auto block = save (processor);
    const auto* bytes = static_cast<const juce::uint8*> (block.getData());

    ASSERT_GT (block.getSize(), 9u);
    // The magic's bytes, least significant first.
    EXPECT_EQ (bytes[0], 0x56);
    EXPECT_EQ (bytes[1], 0x43);
    EXPECT_EQ (bytes[2], 0x32);
    EXPECT_EQ (bytes[3], 0x21);
    // The length field counts only the text, that is, the block minus the 8-byte header and the
    // zero byte.
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 4), block.getSize() - 9);
    EXPECT_EQ (bytes[block.getSize() - 1], 0);

    const auto text = xmlTextOf (block);
    // A single space, not a line break, separates the declaration from the root, and the first
    // child follows the root tag directly.
    EXPECT_TRUE (text.startsWith (R"(<?xml version="1.0" encoding="UTF-8"?> <PARAMETERS><PARAM id=")")) << text;
    EXPECT_TRUE (text.endsWith ("/></PARAMETERS>")) << text;
    EXPECT_FALSE (text.containsAnyOf ("\r\n\t"));
    EXPECT_FALSE (text.contains ("  "));

    const auto xml = parse (block);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getNumAttributes(), 0);
    ASSERT_EQ (xml->getNumChildElements(), 39);

    juce::String previous;
    for (auto* child : xml->getChildIterator())
    {
        const auto id = child->getStringAttribute ("id");
        EXPECT_EQ (child->getTagName(), "PARAM");
        ASSERT_EQ (child->getNumAttributes(), 2);
        EXPECT_EQ (child->getAttributeName (0), "id");
        EXPECT_EQ (child->getAttributeName (1), "value");
        // Each id must sort strictly after the one before it, so the children come in identifier
        // order with no duplicates.
        EXPECT_LT (previous.compare (id), 0) << previous << " before " << id;
        // The saved text must give back the exact float value each parameter holds.
        EXPECT_EQ ((float) child->getDoubleAttribute ("value"), rawValue (processor, id.toRawUTF8())) << id;
        previous = id;
    }

    // Whole-number values are still written with '.0'.
    EXPECT_TRUE (text.contains (R"(<PARAM id="osc2_fine" value="-7.0"/>)")) << text;
    EXPECT_TRUE (text.contains (R"(<PARAM id="voice_count" value="8.0"/>)")) << text;
}

TEST (StatePersistence, SavingOverwritesTheDestinationAndChangesNothing)
{
    BrulkBassAudioProcessor processor;
    changeEveryParameter (processor, 0.3f);
    const auto before = rawValues (processor);

    // The block already holds 100000 zero bytes, so getStateInformation must replace its contents,
    // not append to them, for it to equal a save into an empty block.
    juce::MemoryBlock block (100000, true);
    processor.getStateInformation (block);

    EXPECT_EQ (block, save (processor));
    EXPECT_EQ (rawValues (processor), before);
}

TEST (StatePersistence, RestoringASavedBlockBringsEveryValueBack)
{
    BrulkBassAudioProcessor processor;
    changeEveryParameter (processor, 0.3f);
    const auto saved = save (processor);
    const auto savedValues = rawValues (processor);

    changeEveryParameter (processor, 0.9f);
    ASSERT_NE (rawValues (processor), savedValues);

    restore (processor, saved);
    EXPECT_EQ (rawValues (processor), savedValues);
    // Saving the restored state gives byte-identical output, so a project that is reopened and
    // saved again does not change.
    EXPECT_EQ (save (processor), saved);

    BrulkBassAudioProcessor fresh;
    // A fresh processor restores the same values, so nothing depends on state left over in the
    // first one.
    restore (fresh, saved);
    EXPECT_EQ (rawValues (fresh), savedValues);
}

TEST (StatePersistence, AParameterTheBlockLacksKeepsItsValueThroughLaterSaves)
{
    BrulkBassAudioProcessor processor;
    processor.parameters.getParameter ("filter_cutoff")->setValueNotifyingHost (0.5f);
    const auto cutoff = rawValue (processor, "filter_cutoff");
    // Guards the premise that the cutoff now differs from its default of 6000, which a restore
    // could otherwise fall back to unnoticed.
    ASSERT_NEAR (cutoff, 2777.0f, 1.0f);

    restore (processor, wrap (R"(<PARAMETERS><PARAM id="osc1_level" value="0.25"/></PARAMETERS>)"));

    EXPECT_EQ (rawValue (processor, "filter_cutoff"), cutoff);
    EXPECT_FLOAT_EQ (rawValue (processor, "osc1_level"), 0.25f);

    // The missing children are appended after the block's own, in identifier order.
    const auto& tree = processor.parameters.state;
    // With 39 children in all, amp_attack at index 1 is the first of the 38 missing ids and
    // filter_cutoff at index 6 is the sixth.
    ASSERT_EQ (tree.getNumChildren(), 39);
    EXPECT_EQ (tree.getChild (0).getProperty ("id").toString(), "osc1_level");
    EXPECT_EQ (tree.getChild (1).getProperty ("id").toString(), "amp_attack");
    EXPECT_EQ (tree.getChild (6).getProperty ("id").toString(), "filter_cutoff");

    // A project saved now reopens with the kept value.
    const auto saved = save (processor);
    BrulkBassAudioProcessor reopened;
    restore (reopened, saved);
    EXPECT_EQ (rawValue (reopened, "filter_cutoff"), cutoff);
    EXPECT_EQ (rawValues (reopened), rawValues (processor));
}

TEST (StatePersistence, RestoreRules)
{
    struct Case { const char* name; juce::String xml; const char* id; float expected; };
    // As worked limits, voice_count tops out at 16 and osc1_fine snaps 12.34 to 12.3.
    const Case cases[] = {
        { "a child without value takes the default",
          R"(<PARAMETERS><PARAM id="amp_release"/></PARAMETERS>)", "amp_release", 0.5f },
        { "the root tag is compared without case",
          R"(<parameters><PARAM id="osc1_level" value="0.25"/></parameters>)", "osc1_level", 0.25f },
        { "values outside the range are limited",
          R"(<PARAMETERS><PARAM id="voice_count" value="99"/></PARAMETERS>)", "voice_count", 16.0f },
        { "values snap to the step",
          R"(<PARAMETERS><PARAM id="osc1_fine" value="12.34"/></PARAMETERS>)", "osc1_fine", 12.3f },
        { "unknown children are ignored",
          R"(<PARAMETERS><PARAM id="no_such" value="3"/><PARAM id="sub_grind" value="0.5"/></PARAMETERS>)", "sub_grind", 0.5f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        BrulkBassAudioProcessor processor;
        // Moving every parameter first means a match cannot come from a value that was simply left
        // untouched.
        changeEveryParameter (processor, 0.9f);
        // The declaration followed by a space matches what the processor writes itself.
        restore (processor, wrap (juce::String (R"(<?xml version="1.0" encoding="UTF-8"?> )") + c.xml));
        EXPECT_NEAR (rawValue (processor, c.id), c.expected, 1.0e-5f);
    }
}

TEST (StatePersistence, ALowerCaseRootIsTakenButSavedStatesSpellItInCapitals)
{
    BrulkBassAudioProcessor processor;
    restore (processor, wrap (R"(<parameters><PARAM id="osc1_level" value="0.25"/></parameters>)"));
    ASSERT_FLOAT_EQ (rawValue (processor, "osc1_level"), 0.25f);

    const auto text = xmlTextOf (save (processor));
    // The save writes the root as PARAMETERS even though the restored block spelt it in lower
    // case.
    EXPECT_TRUE (text.contains ("<PARAMETERS>") && text.endsWith ("</PARAMETERS>")) << text;
}

TEST (StatePersistence, UnknownChildrenAreWrittenOutAgain)
{
    BrulkBassAudioProcessor processor;
    restore (processor, wrap (R"(<PARAMETERS><PARAM id="from_the_future" value="3"/></PARAMETERS>)"));
    // An id the processor does not know stays in the state with its value and comes back out
    // verbatim.
    EXPECT_TRUE (xmlTextOf (save (processor)).contains (R"(<PARAM id="from_the_future" value="3"/>)"));
}

TEST (StatePersistence, ALengthFieldBeyondTheDataIsReadToTheEnd)
{
    auto xml = juce::String (R"(<PARAMETERS><PARAM id="osc1_level" value="0.25"/></PARAMETERS>)");
    // Pads the text to 500 characters, far short of the 100000 bytes the length field claims.
    xml += juce::String::repeatedString (" ", 500 - xml.length());

    juce::MemoryOutputStream out;
    out.writeInt ((int) stateMagic);
    // No zero byte follows either, so the restore must stop at the block's end rather than read
    // the claimed length.
    out.writeInt (100000);
    out << xml;

    BrulkBassAudioProcessor processor;
    restore (processor, out.getMemoryBlock());
    EXPECT_FLOAT_EQ (rawValue (processor, "osc1_level"), 0.25f);
}

TEST (StatePersistence, BadBlocksChangeNothing)
{
    const juce::String good = R"(<PARAMETERS><PARAM id="osc1_level" value="0.25"/></PARAMETERS>)";
    const auto valid = wrap (good);

    struct Case { const char* name; juce::MemoryBlock block; };
    // Covers a block too short for a header, a header with nothing after it, a wrong magic, bare
    // XML, lengths of zero and below, text that is not XML or is cut off, a root other than
    // PARAMETERS, and invalid UTF-8 inside the text and at its end.
    const Case cases[] = {
        { "empty", {} },
        { "eight bytes", juce::MemoryBlock (valid.getData(), 8) },
        { "wrong magic", wrap (good, good.getNumBytesAsUTF8(), 0x21324357) },
        { "raw xml without the wrapper", juce::MemoryBlock (good.toRawUTF8(), good.getNumBytesAsUTF8()) },
        { "length zero", wrap (good, 0) },
        { "negative length", wrap (good, -5) },
        { "not xml", wrap ("this is not xml at all") },
        { "truncated xml", wrap (good.dropLastCharacters (20)) },
        { "another root", wrap (R"(<PARAMS><PARAM id="osc1_level" value="0.25"/></PARAMS>)") },
        { "text that is not UTF-8", wrapBytes ("<PARAMETERS><PARAM id=\"osc1_level\" value=\"0.25\xe7\xe7\"/></PARAMETERS>") },
        { "a lead byte at the very end", wrapBytes ("<PARAMETERS><PARAM id=\"osc1_level\" value=\"0.25\"/></PARAMETERS>\xe7") },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        BrulkBassAudioProcessor processor;
        changeEveryParameter (processor, 0.9f);
        const auto before = rawValues (processor);
        // The saved bytes are compared too, so a refused block must not leave even unknown
        // children behind in the tree.
        const auto stateBefore = save (processor);

        restore (processor, c.block);

        EXPECT_EQ (rawValues (processor), before);
        EXPECT_EQ (save (processor), stateBefore);
    }

    BrulkBassAudioProcessor processor;
    const auto before = rawValues (processor);
    // A null pointer with size zero is taken as nothing to restore.
    processor.setStateInformation (nullptr, 0);
    EXPECT_EQ (rawValues (processor), before);
}

TEST (StatePersistence, AMissingValueOrOneThatIsNotAFiniteNumberTakesTheDefaultAndSavesIt)
{
    struct Case { const char* attribute; };
    // Exponents too long for the framework's number reader must not reach it (the sanitized build
    // stops at its integer overflow).
    const Case cases[] = { { "" }, { R"(valu1="500")" }, { R"(value="nan")" }, { R"(value="inf")" }, { R"(value="-inf")" },
                           { R"(value="1e999")" }, { R"(value="1e300")" }, { R"(value="0.53e300333333333333333")" },
                           { R"(value="1E-99999999999")" } };

    // The cases are a missing attribute, a misspelt name, NaN, the infinities, values beyond float
    // range such as 1e300, and exponents far too long to read.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.attribute);
        BrulkBassAudioProcessor processor;
        changeEveryParameter (processor, 0.9f);

        restore (processor, wrap (juce::String (R"(<PARAMETERS><PARAM id="filter_cutoff" )") + c.attribute
                                  + R"(/><PARAM id="osc1_level" value="0.25"/></PARAMETERS>)"));

        // The cutoff falls back to its default of 6000 while the following osc1_level still
        // applies, so one bad value does not stop the rest.
        EXPECT_FLOAT_EQ (rawValue (processor, "filter_cutoff"), 6000.0f);
        EXPECT_FLOAT_EQ (rawValue (processor, "osc1_level"), 0.25f);

        // The next save keeps the default, so that the project reopens the same.
        const auto saved = parse (save (processor));
        ASSERT_NE (saved, nullptr);
        const auto* cutoff = saved->getChildByAttribute ("id", "filter_cutoff");
        ASSERT_NE (cutoff, nullptr);
        // Using -1 as the fallback makes a missing value attribute fail the check instead of
        // passing as a default.
        EXPECT_FLOAT_EQ ((float) cutoff->getDoubleAttribute ("value", -1.0), 6000.0f);
    }
}

TEST (StatePersistence, ADeeplyNestedBlockIsRefusedInsteadOfOverflowingTheStack)
{
    const int depth = 200000;
    const auto deep = juce::String::repeatedString ("<a>", depth) + juce::String::repeatedString ("</a>", depth);

    BrulkBassAudioProcessor processor;
    changeEveryParameter (processor, 0.9f);
    const auto before = rawValues (processor);

    // The valid first child sits in front of 200000 levels of nesting, and even it must not be
    // applied.
    restore (processor, wrap (R"(<PARAMETERS><PARAM id="osc1_level" value="0.25"/>)" + deep + "</PARAMETERS>"));
    EXPECT_EQ (rawValues (processor), before);

    // Quoted '>' and many empty children are no nesting; a normal state still restores.
    restore (processor, wrap (R"(<PARAMETERS><PARAM id="sub_grind" value="0.5" note="a/>b"/>)"
                              + juce::String::repeatedString (R"(<PARAM id="unknown"/>)", 500) + "</PARAMETERS>"));
    EXPECT_FLOAT_EQ (rawValue (processor, "sub_grind"), 0.5f);
}

TEST (StatePersistence, ABlockLargerThanAMegabyteRestores)
{
    // 40000 copies of a 38-byte child come to 1520000 bytes, above the 1u << 20 bytes the
    // assertion checks.
    const auto padding = juce::String::repeatedString (R"(<PARAM id="from_elsewhere" value="1"/>)", 40000);
    const auto block = wrap (R"(<PARAMETERS><PARAM id="osc1_level" value="0.25"/>)" + padding + "</PARAMETERS>");
    ASSERT_GT (block.getSize(), 1u << 20);

    BrulkBassAudioProcessor processor;
    restore (processor, block);
    // Size alone does not cause the block to be refused.
    EXPECT_FLOAT_EQ (rawValue (processor, "osc1_level"), 0.25f);
}
