#pragma once

#include <juce_core/juce_core.h>

// Tells the one who started the application, on standard error, in a line of its own under the
// application's name; nothing for an empty message.
void tellOnTerminal (const juce::String& message);
