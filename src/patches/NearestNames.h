#pragma once

#include <juce_core/juce_core.h>

// The names closest to a mistyped text by edit distance, ignoring case: at most the count asked
// for, nearest first, equally near ones in the order given.
juce::StringArray nearestNames (const juce::String& text, const juce::StringArray& names, int count);

// The nearest name if it looks like a slip of the keyboard, at most one letter in three wrong;
// empty otherwise.
juce::String closeName (const juce::String& text, const juce::StringArray& names);
