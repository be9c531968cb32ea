/*
 * Converts between text and doubles for values people write, accepting only a plain finite decimal
 * that fills the whole trimmed text.
 */
#include "NumberText.h"

#include "ExactlyEqual.h"

#include <cmath>
#include <cstdlib>
#include <sstream>

std::optional<double> parseNumber (const juce::String& text)
{
    const auto trimmed = text.trim().toStdString();

    // Decimal notation only, as saved states write numbers (the C library would also read hexadecimal).
    if (trimmed.empty() || trimmed.find_first_not_of ("0123456789+-.eE") != std::string::npos)
        return {};

    char* end = nullptr;
    const auto value = std::strtod (trimmed.c_str(), &end);

    // Rejects text strtod stops short in, such as "1.2.3", and values too large for a double, such
    // as 1e999.
    if (*end != '\0' || ! std::isfinite (value))
        return {};

    return value;
}

std::optional<double> parseWholeNumber (const juce::String& text)
{
    const auto value = parseNumber (text);

    if (! value || ! exactlyEqual (*value, std::floor (*value)))
        return {};

    return value;
}

juce::String formatNumber (double value)
{
    std::ostringstream out;
    // The stream's default format keeps six significant digits, so 440.0 reads "440".
    out << value;
    return out.str();
}
