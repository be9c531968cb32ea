/*
 * Writes a non-empty message to standard error, prefixed with the plug-in's name.
 */
#include "Terminal.h"

#include <iostream>

void tellOnTerminal (const juce::String& message)
{
    if (message.isNotEmpty())
        std::cerr << JucePlugin_Name ": " << message << std::endl;
}
