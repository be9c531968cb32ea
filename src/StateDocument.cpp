#include "StateDocument.h"

#include <expat.h>

#include <algorithm>
#include <limits>
#include <type_traits>
#include <vector>

namespace
{
// The instrument's own states nest two levels and give an element at most two attributes. The
// limits keep the framework's recursive tree code off the stack's end and attribute lookups short.
constexpr int maxNesting = 64;
constexpr int maxAttributes = 256;

// The state block's wrapper: a magic number and the text's length in bytes, little-endian.
constexpr juce::uint32 stateMagic = 0x21324356;
constexpr size_t stateHeaderBytes = 8;

// What becomes of text content and processing instructions.
enum class Content { dropped, refused };

// Builds the element tree from the parser's events. The framework appends a child by walking its
// siblings, so each open element collects its children and takes them all at once when it closes.
class TreeBuilder
{
public:
    TreeBuilder (XML_Parser p, Content content, ElementLines* linesToNote, int skippedLines)
        : parser (p), lines (linesToNote), lineOffset (skippedLines)
    {
        XML_SetUserData (parser, this);
        XML_SetElementHandler (parser, startElement, endElement);
        XML_SetStartDoctypeDeclHandler (parser, startDoctype);

        if (content == Content::refused)
        {
            XML_SetCharacterDataHandler (parser, characterData);
            XML_SetProcessingInstructionHandler (parser, processingInstruction);
        }
    }

    std::unique_ptr<juce::XmlElement> root;
    juce::String refusal;

private:
    struct OpenElement
    {
        std::unique_ptr<juce::XmlElement> element;
        std::vector<std::unique_ptr<juce::XmlElement>> children;
    };

    static TreeBuilder& of (void* userData) { return *static_cast<TreeBuilder*> (userData); }

    static void XMLCALL startElement (void* userData, const XML_Char* name, const XML_Char** attributes)
    {
        auto& self = of (userData);

        if ((int) self.open.size() >= maxNesting)
            return self.refuse ("elements nested deeper than " + juce::String (maxNesting));

        auto element = std::make_unique<juce::XmlElement> (juce::String::fromUTF8 (name));

        for (int i = 0; attributes[i] != nullptr; i += 2)
        {
            if (i / 2 >= maxAttributes)
                return self.refuse ("an element with more than " + juce::String (maxAttributes) + " attributes");

            element->setAttribute (juce::Identifier (juce::String::fromUTF8 (attributes[i])),
                                   juce::String::fromUTF8 (attributes[i + 1]));
        }

        if (self.lines != nullptr)
            (*self.lines)[element.get()] = self.lineOffset + (int) XML_GetCurrentLineNumber (self.parser);

        self.open.push_back ({ std::move (element), {} });
    }

    static void XMLCALL endElement (void* userData, const XML_Char*)
    {
        auto& self = of (userData);

        // The parser still reports the end of an empty element whose start was refused.
        if (self.refusal.isNotEmpty())
            return;

        auto closed = std::move (self.open.back());
        self.open.pop_back();

        // Prepending in reverse keeps the document's order without walking the list each time.
        for (auto child = closed.children.rbegin(); child != closed.children.rend(); ++child)
            closed.element->prependChildElement (child->release());

        if (! self.open.empty())
        {
            self.open.back().children.push_back (std::move (closed.element));
            return;
        }

        // Whatever follows the root element is not read, as the framework never read it either.
        self.root = std::move (closed.element);
        XML_StopParser (self.parser, XML_FALSE);
    }

    // Entity declarations are the classic way to make a small text expand without bound; the
    // instrument's documents have no use for them.
    static void XMLCALL startDoctype (void* userData, const XML_Char*, const XML_Char*, const XML_Char*, int)
    {
        of (userData).refuse ("a document type declaration");
    }

    // Whitespace between elements is the indentation of a written document; expat reports it too.
    static void XMLCALL characterData (void* userData, const XML_Char* text, int length)
    {
        if (! std::all_of (text, text + length, [] (XML_Char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }))
            of (userData).refuse ("text content");
    }

    static void XMLCALL processingInstruction (void* userData, const XML_Char*, const XML_Char*)
    {
        of (userData).refuse ("a processing instruction");
    }

    void refuse (const juce::String& what)
    {
        refusal = what;
        XML_StopParser (parser, XML_FALSE);
    }

    XML_Parser parser;
    ElementLines* lines;
    int lineOffset; // of whitespace skipped before the text the parser reads
    std::vector<OpenElement> open;
};

// Whether the bytes are UTF-8 as RFC 3629 defines it: every sequence complete, no overlong form, no
// surrogate, nothing beyond U+10FFFF. Not the framework's check: its versions differ in what they
// let through (one does not look at the continuation bytes at all).
bool isUtf8 (const char* text, size_t length) noexcept
{
    const auto* byte = reinterpret_cast<const unsigned char*> (text);
    const auto* const end = byte + length;

    while (byte < end)
    {
        const auto lead = *byte++;

        if (lead < 0x80)
            continue;

        // How many continuation bytes follow, and the range of the first: the lead bytes that
        // could start an overlong form, a surrogate or a code point too high narrow it.
        int continuations = 0;
        unsigned char lowest = 0x80, highest = 0xbf;

        if (lead >= 0xc2 && lead <= 0xdf)
            continuations = 1;
        else if (lead >= 0xe0 && lead <= 0xef)
            continuations = 2;
        else if (lead >= 0xf0 && lead <= 0xf4)
            continuations = 3;
        else
            return false;

        if (lead == 0xe0) lowest = 0xa0;
        if (lead == 0xed) highest = 0x9f;
        if (lead == 0xf0) lowest = 0x90;
        if (lead == 0xf4) highest = 0x8f;

        if (end - byte < continuations || *byte < lowest || *byte > highest)
            return false;

        for (int i = 1; i < continuations; ++i)
            if ((byte[i] & 0xc0) != 0x80)
                return false;

        byte += continuations;
    }

    return true;
}

juce::String errorAt (XML_Parser parser, int lineOffset, const juce::String& what)
{
    return "line " + juce::String (lineOffset + (juce::int64) XML_GetCurrentLineNumber (parser)) + ": " + what;
}

ParsedDocument parse (const char* text, size_t length, Content content, ElementLines* lines)
{
    // Whitespace before the declaration is not XML, but hand-made files have it and the framework took it.
    const auto* start = std::find_if_not (text, text + length, [] (char c) { return juce::CharacterFunctions::isWhitespace (c); });
    const auto lineOffset = (int) std::count (text, start, '\n');
    length -= (size_t) (start - text);

    if (length > (size_t) std::numeric_limits<int>::max())
        return { {}, "the text is too long" };

    // Checked throughout, even beyond the root element, as a saved state always was.
    if (! isUtf8 (start, length))
        return { {}, "the text is not UTF-8" };

    // The encoding is fixed: a declaration naming another one does not change how the bytes read.
    const std::unique_ptr<std::remove_pointer_t<XML_Parser>, decltype (&XML_ParserFree)> parser (XML_ParserCreate ("UTF-8"),
                                                                                              XML_ParserFree);
    if (parser == nullptr)
        return { {}, "out of memory" };

    TreeBuilder builder (parser.get(), content, lines, lineOffset);
    XML_Parse (parser.get(), start, (int) length, XML_TRUE);

    if (builder.root != nullptr)
        return { std::move (builder.root), {} };

    if (builder.refusal.isNotEmpty())
        return { {}, errorAt (parser.get(), lineOffset, builder.refusal) };

    return { {}, errorAt (parser.get(), lineOffset, XML_ErrorString (XML_GetErrorCode (parser.get()))) };
}
} // namespace

ParsedDocument parseDocument (const char* text, size_t length)
{
    return parse (text, length, Content::dropped, nullptr);
}

ParsedDocument parseDocument (const char* text, size_t length, ElementLines& lines)
{
    return parse (text, length, Content::dropped, &lines);
}

ParsedDocument parseElementsOnly (const char* text, size_t length)
{
    return parse (text, length, Content::refused, nullptr);
}

bool isStateBlock (const void* data, size_t size)
{
    return data != nullptr && size > stateHeaderBytes && juce::ByteOrder::littleEndianInt (data) == stateMagic;
}

ParsedDocument readStateBlock (const void* data, size_t size)
{
    if (! isStateBlock (data, size))
        return { {}, "not a saved state" };

    const auto length = (juce::int32) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));

    if (length <= 0)
        return { {}, "a saved state without text" };

    const auto* text = static_cast<const char*> (data) + stateHeaderBytes;
    const auto available = std::min ((size_t) length, size - stateHeaderBytes);
    return parseDocument (text, (size_t) std::distance (text, std::find (text, text + available, '\0')));
}
