#pragma once

#include <juce_core/juce_core.h>

// Why the application cannot show its window, in one line; empty when it can. The framework opens
// the X display that DISPLAY names and cannot carry on without one, so it is tried first.
juce::String displayProblem();
