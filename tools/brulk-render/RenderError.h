#pragma once

#include <juce_core/juce_core.h>

#include <stdexcept>

// A problem with what the user asked for, told as one line and a failing exit status.
struct RenderError : std::runtime_error
{
    explicit RenderError (const juce::String& message)
        : std::runtime_error (message.toStdString())
    {
    }
};

// The name of a file the way messages quote it.
inline juce::String quoted (const juce::File& file)
{
    return "'" + file.getFullPathName() + "'";
}
