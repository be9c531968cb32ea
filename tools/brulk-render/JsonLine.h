#pragma once

#include <juce_core/juce_core.h>

#include <string_view>
#include <utility>
#include <vector>

// A JSON value as a line of a batch file holds it. Batch files come from outside, so they are read
// strictly and within limits: nesting no deeper than a job needs, numbers of a bounded length,
// strings of valid UTF-8, no key twice in one object.
struct JsonValue
{
    enum class Kind { null, boolean, number, string, array, object };

    Kind kind = Kind::null;
    juce::String text; // a string's characters, a number as written, "true" or "false"
    std::vector<JsonValue> items;
    std::vector<std::pair<juce::String, JsonValue>> members; // in the order written

    // How messages name the kind: "a number", "an object"...
    juce::String kindName() const;
};

// An object holding arrays of arrays (a job's notes) is as deep as a job goes.
inline constexpr int deepestJsonNesting = 3;
inline constexpr int longestJsonNumber = 40;

// Reads one whole JSON value from the text, surrounding white space allowed. Throws a UserError
// naming what is wrong and the column, counted in bytes from 1.
JsonValue parseJsonLine (std::string_view text);

// The text as a JSON string, quotes included.
juce::String jsonQuoted (const juce::String& text);
