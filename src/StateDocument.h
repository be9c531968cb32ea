#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <memory>
#include <unordered_map>

// Saved states and patch files come from outside: a host's project, a preset someone shared, a file
// edited by hand. Their XML is read here, strictly and in time proportional to its length, and never
// by the framework's own parser, which loops forever or overflows on some malformed text.

// A document read from outside, or why it was refused.
struct ParsedDocument
{
    std::unique_ptr<juce::XmlElement> root;
    juce::String error;
};

// The elements and attributes of UTF-8 XML text; text content, comments and processing instructions
// are dropped, anything after the root element is ignored. Refused: text that is not UTF-8 or not
// well-formed, a document type declaration, nesting deeper than a state ever needs, or an element
// with more attributes than that.
ParsedDocument parseDocument (const char* text, size_t length);

// The line each element of a parsed document starts on, for messages that point a person to it.
using ElementLines = std::unordered_map<const juce::XmlElement*, int>;

// As above, noting where each element starts.
ParsedDocument parseDocument (const char* text, size_t length, ElementLines& lines);

// As parseDocument, for documents that only this program writes, where anything but elements is a
// sign of damage: text content and processing instructions are refused rather than dropped.
// Comments and whitespace between elements are allowed, as hand edits leave them.
ParsedDocument parseElementsOnly (const char* text, size_t length);

// Whether the bytes begin with a saved state block's wrapper.
bool isStateBlock (const void* data, size_t size);

// The document inside a saved state block. The block is a magic number, the text's length in bytes
// (signed, little-endian) and the text; a length beyond the data is cut at the data's end, and the
// text ends at a zero byte.
ParsedDocument readStateBlock (const void* data, size_t size);

// The names a saved state's document uses: its root, the element of each parameter, and that
// element's two attributes.
namespace StateNames
{
inline const juce::Identifier root { "PARAMETERS" };
inline const juce::Identifier parameter { "PARAM" };
inline const juce::Identifier id { "id" };
inline const juce::Identifier value { "value" };
} // namespace StateNames
