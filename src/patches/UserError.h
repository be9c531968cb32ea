#pragma once

#include <juce_core/juce_core.h>

#include <stdexcept>

// A problem with what a person asked for or gave, told to them as one line: a mistyped name, a value
// out of range, a file that cannot be read or written. Programs show the message and stop what they
// were asked to do (the renderer with a failing exit status).
struct UserError : std::runtime_error
{
    explicit UserError (const juce::String& message)
        : std::runtime_error (message.toStdString())
    {
    }
};

// The message as text: it is kept as UTF-8, which the framework's strings do not assume of a char*.
inline juce::String messageOf (const std::exception& error)
{
    return juce::String::fromUTF8 (error.what());
}

// A file named to be read that does not exist: a UserError that callers may tell apart (Python
// raises FileNotFoundError for it).
struct MissingFileError : UserError
{
    using UserError::UserError;
};

// The name of a file the way messages quote it.
inline juce::String quoted (const juce::File& file)
{
    return "'" + file.getFullPathName() + "'";
}
