/*
 * Tests parseDocument, which takes raw bytes and their length and returns either a root element or
 * an error message. The first test compares its trees with the framework's parseXML on saved,
 * reformatted and hand-written documents. The second checks the exact error text for empty,
 * malformed, non-UTF-8, DOCTYPE, too deep and too wide input, and checks that the limits
 * themselves still pass. The remaining tests cover the shapes the framework loops on, order across
 * twenty thousand children, and a declaration that names another encoding.
 */
#include "PluginProcessor.h"
#include "StateDocument.h"

#include <gtest/gtest.h>

namespace
{
// Passes the string's UTF-8 bytes with their byte count, which is larger than the character count
// whenever the text holds multi-byte characters.
ParsedDocument parse (const juce::String& text)
{
    return parseDocument (text.toRawUTF8(), text.getNumBytesAsUTF8());
}

juce::String savedStateText()
{
    BrulkBassAudioProcessor processor;
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    // The saved block is an 8-byte header, then the text, then one trailing zero byte, so the text
    // starts at offset 8 and is the size minus 9 bytes long.
    return juce::String::fromUTF8 (static_cast<const char*> (block.getData()) + 8, (int) block.getSize() - 9);
}

juce::String nested (int depth)
{
    // nested (3) gives <a><a><a></a></a></a>, three levels deep.
    return juce::String::repeatedString ("<a>", depth) + juce::String::repeatedString ("</a>", depth);
}

juce::String withAttributes (int count)
{
    juce::String text ("<PARAM");
    // withAttributes (2) gives <PARAM a0="0" a1="1"/>; the count is exact, so the 256 and 257
    // limits can be hit precisely.
    for (int i = 0; i < count; ++i)
        text << " a" << i << "=\"" << i << "\"";
    return text + "/>";
}
} // namespace

// Whatever the instrument, a host or a person wrote that the framework's parser read correctly
// must give the very same tree.
TEST (StateDocument, ReadsWhatTheFrameworkReadsAlike)
{
    const auto saved = savedStateText();
    // The same state reformatted by the framework, so indentation and line breaks between elements
    // must not change the tree.
    const auto indented = juce::parseXML (saved)->toString();

    const juce::String documents[] = {
        saved,
        indented,
        "\n  " + indented + "\n",
        R"(<PARAMETERS><!-- by hand --><PARAM id='osc1_level' value='0.5'/><?tool note?><PARAM id="x"/></PARAMETERS>)",
        R"(<PARAMETERS><PARAM id="name" value="a&amp;b&lt;c&gt;&quot;&apos;&#10;&#x41;"/></PARAMETERS>)",
        juce::String::fromUTF8 ("<PARAMETERS><PARAM id=\"n\" value=\"Gr\xc3\xbc\xc3\x9f" "e\"/></PARAMETERS>"),
        R"(<PARAMETERS><PARAM id="osc1_level" value="0.5"/></PARAMETERS> whatever follows)",
    };

    for (const auto& text : documents)
    {
        SCOPED_TRACE (text);
        const auto ours = parse (text);
        const auto framework = juce::parseXML (text);
        ASSERT_NE (ours.root, nullptr) << ours.error;
        ASSERT_NE (framework, nullptr);
        // Passing false makes attribute order count as well as names and values.
        EXPECT_TRUE (ours.root->isEquivalentTo (framework.get(), false));
    }
}

TEST (StateDocument, RefusesWhatIsNotAPlainWellFormedDocument)
{
    struct Case { const char* name; std::string text; const char* error; };
    const Case cases[] = {
        { "empty", "", "line 1: no element found" },
        { "not xml", "this is not xml", "line 1: syntax error" },
        { "mismatched tags", "<PARAMETERS>\n<PARAM></PARAMETERS>", "line 2: mismatched tag" },
        { "unclosed root", "<PARAMETERS><PARAM/>", "line 1: no element found" },
        { "not UTF-8", "<PARAMETERS><PARAM id=\"\xe7\xe7\"/></PARAMETERS>", "the text is not UTF-8" },
        { "not UTF-8 after the root", "<PARAMETERS/>\xe7", "the text is not UTF-8" },
        { "an overlong form", "<PARAMETERS><PARAM id=\"\xc0\xaf\"/></PARAMETERS>", "the text is not UTF-8" },
        { "a surrogate", "<PARAMETERS><PARAM id=\"\xed\xa0\x80\"/></PARAMETERS>", "the text is not UTF-8" },
        { "beyond U+10FFFF", "<PARAMETERS><PARAM id=\"\xf4\x90\x80\x80\"/></PARAMETERS>", "the text is not UTF-8" },
        { "a sequence cut short", "<PARAMETERS><PARAM id=\"\xf0\x9d\x84\"/></PARAMETERS>", "the text is not UTF-8" },
        { "entities that expand", "<!DOCTYPE p [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;\">]><p v=\"&b;\"/>",
          "line 1: a document type declaration" },
        { "nesting beyond 64 levels", nested (65).toStdString(), "line 1: elements nested deeper than 64" },
        { "more than 256 attributes", withAttributes (257).toStdString(), "line 1: an element with more than 256 attributes" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto document = parseDocument (c.text.data(), c.text.size());
        EXPECT_EQ (document.root, nullptr);
        EXPECT_EQ (document.error, c.error);
    }

    // The limits themselves are allowed: 64 levels and 256 attributes parse, and one more of
    // either is refused above.
    EXPECT_NE (parse (nested (64)).root, nullptr);
    EXPECT_NE (parse (withAttributes (256)).root, nullptr);

    // The edges of what UTF-8 allows pass: U+0800, U+D7FF, U+E000, U+10000, U+10FFFF, a euro sign.
    const std::string edges = "\xe0\xa0\x80\xed\x9f\xbf\xee\x80\x80\xf0\x90\x80\x80\xf4\x8f\xbf\xbf\xe2\x82\xac";
    // The edge sequences sit inside an attribute, which must come back as exactly the same string.
    const std::string text = "<PARAMETERS name=\"" + edges + "\"/>";
    const auto document = parseDocument (text.data(), text.size());
    ASSERT_NE (document.root, nullptr) << document.error;
    EXPECT_EQ (document.root->getStringAttribute ("name"), juce::String::fromUTF8 (edges.data(), (int) edges.size()));
}

// The shapes that sent the framework's parser into an endless loop: a processing instruction
// followed by text inside an element.
TEST (StateDocument, ReadsInOnePassWhatTheFrameworkLoopsOn)
{
    for (const auto* text : { R"(<PARAMETERS><?pi ?>text</PARAMETERS>)",
                              R"(<PARAMETERS><PARAM id="osc1_level" value="0.5"/><?pi?> x <PARAM id="b"/></PARAMETERS>)" })
    {
        SCOPED_TRACE (text);
        const auto document = parse (text);
        ASSERT_NE (document.root, nullptr) << document.error;
        EXPECT_TRUE (document.root->hasTagName ("PARAMETERS"));

        // Only elements may be children: the text after the instruction must leave no text node
        // behind.
        for (auto* child : document.root->getChildIterator())
            EXPECT_FALSE (child->isTextElement());
    }
}

TEST (StateDocument, KeepsTheOrderOfManyChildrenAndAttributes)
{
    const int count = 20000;
    std::string text ("<PARAMETERS>");
    for (int i = 0; i < count; ++i)
        text += "<PARAM id=\"" + std::to_string (i) + "\" value=\"" + std::to_string (-i) + "\"/>";
    text += "</PARAMETERS>";

    // Twenty thousand children check that order holds at scale; each value is its id negated, so a
    // swapped child or attribute shows up as a mismatch.
    const auto document = parseDocument (text.data(), text.size());
    ASSERT_NE (document.root, nullptr);
    ASSERT_EQ (document.root->getNumChildElements(), count);

    int expected = 0;
    for (auto* child : document.root->getChildIterator())
    {
        ASSERT_EQ (child->getAttributeName (0), "id");
        ASSERT_EQ (child->getIntAttribute ("id"), expected);
        ASSERT_EQ (child->getIntAttribute ("value"), -expected);
        ++expected;
    }
}

// The declaration may name another encoding; the bytes are read as UTF-8 all the same, as the
// framework read them.
TEST (StateDocument, ReadsTheTextAsUtf8WhateverTheDeclarationSays)
{
    const auto document = parse (juce::String::fromUTF8 ("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>"
                                                         "<PARAMETERS name=\"Gr\xc3\xbc\xc3\x9f" "e\"/>"));
    ASSERT_NE (document.root, nullptr) << document.error;
    EXPECT_EQ (document.root->getStringAttribute ("name"), juce::String::fromUTF8 ("Gr\xc3\xbc\xc3\x9f" "e"));
}
