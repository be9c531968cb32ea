#pragma once

#include "BuiltRenderTool.h"

#include <juce_core/juce_core.h>

// The built renderer, run as a child process the way a person runs it.
struct ToolRun
{
    int exitCode;
    juce::String output; // what it printed and what it complained, together
};

// Any command, its output read as UTF-8.
inline ToolRun runCommand (const juce::StringArray& command)
{
    juce::ChildProcess process;

    if (! process.start (command))
        return { -1, "could not start the tool" };

    const auto output = process.readAllProcessOutput();
    process.waitForProcessToFinish (60000);
    return { (int) process.getExitCode(), output };
}

inline ToolRun runTool (const juce::StringArray& arguments)
{
    juce::StringArray command { BRULK_RENDER_TOOL };
    command.addArray (arguments);
    return runCommand (command);
}

// Another program's verdict, on a file say: its exit status.
inline int verdictOf (const juce::StringArray& command)
{
    juce::ChildProcess process;

    if (! process.start (command, 0))
        return -1;

    process.waitForProcessToFinish (60000);
    return (int) process.getExitCode();
}
