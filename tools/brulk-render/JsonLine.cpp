/*
 * Parses one batch-file line as strict JSON by recursive descent over a byte view, and quotes text
 * back as a JSON string. A Reader holds the text and one byte position. document() reads a single
 * value and then allows nothing but white space. valueAt picks a reader from the first character,
 * and objects and arrays go through readBracketed, which checks the depth before each level. Every
 * failure throws a UserError with the column of the current position, so steps that want to blame
 * an earlier byte rewind position first.
 */
#include "JsonLine.h"

#include "UserError.h"

#include <cstring>

namespace
{
class Reader
{
public:
    // Holds a view, not a copy, so the text must outlive the Reader; parseJsonLine keeps it only
    // for the call.
    explicit Reader (std::string_view t) : text (t) {}

    JsonValue document()
    {
        // The outermost value is depth 1, so with a limit of 3 an object of arrays of arrays
        // passes and one bracket more fails.
        auto value = valueAt (1);
        skipSpace();

        if (position != text.size())
            fail ("more after the value");

        return value;
    }

private:
    // The column is position + 1 in bytes, so a fault at the first byte reports column 1.
    [[noreturn]] void fail (const juce::String& what) const
    {
        throw UserError ("not a JSON line: " + what + " at column " + juce::String ((juce::int64) position + 1));
    }

    bool atEnd() const { return position >= text.size(); }
    char peek() const { return atEnd() ? '\0' : text[position]; }

    void skipSpace()
    {
        while (! atEnd() && std::strchr (" \t\r\n", text[position]) != nullptr)
            ++position;
    }

    void expect (char c)
    {
        if (peek() != c)
            fail (juce::String ("'") + c + "' expected");

        ++position;
    }

    bool takeWord (std::string_view word)
    {
        // substr shortens at the end of the text, so a word cut off by the end compares unequal
        // instead of matching part of it.
        if (text.substr (position, word.size()) != word)
            return false;

        position += word.size();
        return true;
    }

    JsonValue valueAt (int depth)
    {
        skipSpace();
        JsonValue value;

        switch (peek())
        {
            case '{': value.kind = JsonValue::Kind::object; readObject (value, depth); break;
            case '[': value.kind = JsonValue::Kind::array; readArray (value, depth); break;
            case '"': value.kind = JsonValue::Kind::string; value.text = readString(); break;
            default:
                // A value that is not a bracket, quote or one of the three words falls to
                // readNumber, whose first digits() call reports "a value expected"; an empty line
                // fails this way at column 1.
                if (const auto* word = takeWord ("true") ? "true" : takeWord ("false") ? "false" : nullptr)
                {
                    value.kind = JsonValue::Kind::boolean;
                    value.text = word;
                }
                else if (takeWord ("null"))
                {
                    value.kind = JsonValue::Kind::null;
                }
                else
                {
                    value.kind = JsonValue::Kind::number;
                    value.text = readNumber();
                }
        }

        return value;
    }

    void enter (int depth) const
    {
        // Checked before the bracket is consumed, so the column points at the opening bracket that
        // is one level too deep.
        if (depth > deepestJsonNesting)
            fail ("nested deeper than " + juce::String (deepestJsonNesting) + " levels");
    }

    // Items between the brackets, separated by commas, each read by the function.
    template <typename ReadItem>
    void readBracketed (char open, char close, int depth, ReadItem&& readItem)
    {
        enter (depth);
        expect (open);
        skipSpace();

        // An empty pair closes at once, but after a comma an item is required: in [1,] the ']'
        // reaches readNumber and fails there.
        if (peek() == close)
        {
            ++position;
            return;
        }

        for (;;)
        {
            readItem();
            skipSpace();

            if (peek() == close)
            {
                ++position;
                return;
            }

            expect (',');
        }
    }

    void readObject (JsonValue& object, int depth)
    {
        readBracketed ('{', '}', depth, [&]
        {
            skipSpace();
            // Kept so that a repeated key's error points at its opening quote rather than past it.
            const auto keyPosition = position;
            auto key = readString();

            for (const auto& member : object.members)
                if (member.first == key)
                {
                    position = keyPosition;
                    fail ("the key \"" + key + "\" twice");
                }

            skipSpace();
            expect (':');
            object.members.emplace_back (std::move (key), valueAt (depth + 1));
        });
    }

    void readArray (JsonValue& array, int depth)
    {
        readBracketed ('[', ']', depth, [&] { array.items.push_back (valueAt (depth + 1)); });
    }

    // -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?
    juce::String readNumber()
    {
        // Example: "-0.5e+3" is consumed whole and kept as written; in [01] the 0 alone is read
        // and the '1' then fails where a comma was expected.
        const auto start = position;
        const auto digits = [this]
        {
            const auto first = position;

            while (juce::CharacterFunctions::isDigit (peek()))
                ++position;

            if (position == first)
                fail ("a value expected");
        };

        if (peek() == '-')
            ++position;

        // A leading zero takes no further digits, as the grammar requires.
        if (peek() == '0')
            ++position;
        else
            digits();

        if (peek() == '.')
        {
            ++position;
            digits();
        }

        if (peek() == 'e' || peek() == 'E')
        {
            ++position;

            if (peek() == '+' || peek() == '-')
                ++position;

            digits();
        }

        // The length is checked only after the whole number is read; position goes back so the
        // column names the number's first byte.
        if (position - start > (size_t) longestJsonNumber)
        {
            position = start;
            fail ("a number longer than " + juce::String (longestJsonNumber) + " characters");
        }

        return juce::String (text.data() + start, position - start);
    }

    unsigned int readHexQuad()
    {
        unsigned int code = 0;

        // i and position advance together, so a bad digit is reported at its own column. Example:
        // 00e9 gives 0, 0, 14, then 14 * 16 + 9 = 233.
        for (int i = 0; i < 4; ++i, ++position)
        {
            // The unsigned char cast keeps bytes above 0x7f from turning into negative character
            // codes.
            const auto digit = juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) (unsigned char) peek());

            if (digit < 0)
                fail ("four hexadecimal digits expected after \\u");

            code = code * 16 + (unsigned int) digit;
        }

        return code;
    }

    juce::juce_wchar readEscapedCharacter()
    {
        static constexpr std::pair<char, char> simple[] {
            { '"', '"' }, { '\\', '\\' }, { '/', '/' }, { 'b', '\b' }, { 'f', '\f' }, { 'n', '\n' }, { 'r', '\r' }, { 't', '\t' }
        };

        const auto escape = peek();
        // Steps past the escape letter first; for an unknown letter it steps back so the error
        // names that letter.
        ++position;

        for (const auto& [written, meant] : simple)
            if (escape == written)
                return meant;

        if (escape != 'u')
        {
            --position;
            fail ("an unknown escape");
        }

        const auto code = readHexQuad();

        if (code >= 0xd800 && code < 0xdc00 && takeWord ("\\u"))
        {
            const auto low = readHexQuad();

            if (low >= 0xdc00 && low < 0xe000)
                return (juce::juce_wchar) (0x10000 + ((code - 0xd800) << 10) + (low - 0xdc00));
        }

        if (code >= 0xd800 && code < 0xe000)
            fail ("half a surrogate pair");

        // The framework's strings end at a NUL, so one inside would cut the text short unseen.
        if (code == 0)
            fail ("a NUL character");

        return (juce::juce_wchar) code;
    }

    juce::String readString()
    {
        expect ('"');
        juce::String result;
        // Bytes between escapes are converted as one run; since '"' and '\\' never occur inside a
        // multi-byte UTF-8 sequence, a run never splits a character.
        auto runStart = position;

        const auto takeRun = [&]
        {
            const auto* run = text.data() + runStart;
            const auto length = position - runStart;

            if (! juce::CharPointer_UTF8::isValidString (run, (int) length))
                fail ("text that is not UTF-8");

            result += juce::String::fromUTF8 (run, (int) length);
        };

        for (;;)
        {
            if (atEnd())
                fail ("a string without its end");

            const auto c = (unsigned char) text[position];

            // Raw bytes below 0x20, tab and newline included, must be written escaped; bytes from
            // 0x80 up pass here and are checked by takeRun.
            if (c < 0x20)
                fail ("a control character in a string");

            if (c == '"' || c == '\\')
            {
                takeRun();
                // Steps past the quote or backslash, which takeRun has left out of the run.
                ++position;

                if (c == '"')
                    return result;

                result += juce::String::charToString (readEscapedCharacter());
                runStart = position;
                continue;
            }

            ++position;
        }
    }

    std::string_view text;
    size_t position = 0;
};
} // namespace

juce::String JsonValue::kindName() const
{
    switch (kind)
    {
        case Kind::null: return "null";
        case Kind::boolean: return "true or false";
        case Kind::number: return "a number";
        case Kind::string: return "a string";
        case Kind::array: return "a list";
        case Kind::object: return "an object";
    }

    // Reached only if kind holds a value outside the enumeration.
    return {};
}

JsonValue parseJsonLine (std::string_view text)
{
    return Reader (text).document();
}

juce::String jsonQuoted (const juce::String& text)
{
    juce::String quoted ("\"");

    for (auto c : text)
    {
        if (c == '"' || c == '\\')
            quoted << '\\' << juce::String::charToString (c);
        else if (c < 0x20)
            quoted << "\\u" << juce::String::toHexString ((int) c).paddedLeft ('0', 4);
        else
            quoted << juce::String::charToString (c);
    }

    return quoted + "\"";
}
