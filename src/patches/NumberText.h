#pragma once

#include <juce_core/juce_core.h>

#include <optional>

// Numbers read from and written for people: the whole text must be the number, in decimal notation.
std::optional<double> parseNumber (const juce::String& text);
std::optional<double> parseWholeNumber (const juce::String& text);

// No trailing zeros, no exponent for ordinary values.
juce::String formatNumber (double value);
