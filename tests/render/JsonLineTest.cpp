/*
 * Checks parseJsonLine and jsonQuoted. shapeOf writes a parsed value back in a compact form, so
 * each reading case states everything that was read. Every refusal must be a UserError whose
 * message is "not a JSON line: " followed by what went wrong and a 1-based column.
 */
#include "JsonLine.h"
#include "UserError.h"

#include <gtest/gtest.h>

namespace
{
// The value written back in a compact form, so a case states all that was read.
juce::String shapeOf (const JsonValue& value)
{
    // Recurses through arrays and objects; members come out in their stored order, which the first
    // case shows is the order of the input.
    switch (value.kind)
    {
        case JsonValue::Kind::array:
        {
            juce::StringArray items;

            for (const auto& item : value.items)
                items.add (shapeOf (item));

            return "[" + items.joinIntoString (",") + "]";
        }
        case JsonValue::Kind::object:
        {
            juce::StringArray members;

            for (const auto& [key, member] : value.members)
                members.add (key + ":" + shapeOf (member));

            return "{" + members.joinIntoString (",") + "}";
        }
        // s(...) marks strings apart from numbers and booleans, whose text is kept as written:
        // 2.5E+2 and -0 come back unchanged.
        case JsonValue::Kind::string: return "s(" + value.text + ")";
        case JsonValue::Kind::null: return "null";
        case JsonValue::Kind::boolean:
        case JsonValue::Kind::number: return value.text;
    }

    // Reached only if kind holds a value outside the listed kinds.
    return {};
}
} // namespace

TEST (JsonLine, ReadsWhatAJobHolds)
{
    struct Case { std::string text; juce::String shape; };
    const Case cases[] = {
        { R"( {"notes": [[0, 0.5, 36], [1e-3, 2.5E+2, -0]], "ok": true, "no": false, "x": null} )",
          "{notes:[[0,0.5,36],[1e-3,2.5E+2,-0]],ok:true,no:false,x:null}" },
        { R"({"s": "a\"b\\c\/d\n\u00e9\ud83c\udfb8 é"})", juce::String ("{s:s(a\"b\\c/d\n") + juce::String::fromUTF8 ("\xc3\xa9\xf0\x9f\x8e\xb8 \xc3\xa9") + ")}" },
        { "{}", "{}" },
        { "[]", "[]" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        EXPECT_EQ (shapeOf (parseJsonLine (c.text)), c.shape);
    }
}

TEST (JsonLine, RefusesWhatIsNotStrictJsonOrGoesBeyondItsLimits)
{
    struct Case { std::string text; juce::String message; };
    // Depth counts the object and each array: in {"a": [[[1]]]} the third bracket, at column 9,
    // would open a fourth level, and 5000 brackets fail at column 4 before anything deeper is
    // read. Since columns count from 1, 01 stops after the 0 and asks for ',' at column 8.
    const Case cases[] = {
        { R"({"a": [[[1]]]})", "nested deeper than 3 levels at column 9" },
        { std::string (5000, '[') + std::string (5000, ']'), "nested deeper than 3 levels at column 4" },
        { R"({"a": 1, "a": 2})", "the key \"a\" twice at column 10" },
        { R"({"a": 01})", "',' expected at column 8" },
        { R"({"a": 1.})", "a value expected at column 9" },
        { R"({"a": 12345678901234567890123456789012345678901})", "a number longer than 40 characters at column 7" },
        { R"({"a": "\x"})", "an unknown escape at column 9" },
        { R"({"a": "\u0000"})", "a NUL character at column 14" },
        { R"({"a": "\ud800"})", "half a surrogate pair at column 14" },
        { "{\"a\": \"\xff\"}", "text that is not UTF-8 at column 9" },
        { "{\"a\": \"tab\there\"}", "a control character in a string at column 11" },
        { R"({"a": "open)", "a string without its end at column 12" },
        { R"({"a": 1} x)", "more after the value at column 10" },
        { R"({"a" 1})", "':' expected at column 6" },
        { R"({"a": 1,})", "'\"' expected at column 9" },
        { "tru", "a value expected at column 1" },
        { "", "a value expected at column 1" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text.substr (0, 60));

        try
        {
            parseJsonLine (c.text);
            ADD_FAILURE() << "read without complaint";
        }
        catch (const UserError& error)
        {
            EXPECT_EQ (juce::String (error.what()), "not a JSON line: " + c.message);
        }
    }
}

TEST (JsonLine, QuotesAnyTextSoThatItReadsBack)
{
    const auto text = juce::String::fromUTF8 ("say \"hi\"\\ \t\n\x01 \xc3\xa9");
    const auto quoted = jsonQuoted (text);

    EXPECT_EQ (quoted, juce::String::fromUTF8 ("\"say \\\"hi\\\"\\\\ \\u0009\\u000a\\u0001 \xc3\xa9\""));
    EXPECT_EQ (parseJsonLine (quoted.toStdString()).text, text);
}
