#include "DisplayConnection.h"

#include <X11/Xlib.h>

#include <cstdlib>

namespace
{
// The display the framework tries when DISPLAY is not set.
const juce::String displayWhenUnset { ":0.0" };

// A busy server turns a connection away now and then (its queue of new ones is full), so the
// framework tries twice; so does this, once more.
constexpr int attempts = 3;

bool canOpen (const juce::String& name)
{
    for (int attempt = 0; attempt < attempts; ++attempt)
    {
        if (auto* display = XOpenDisplay (name.toRawUTF8()))
        {
            XCloseDisplay (display);
            return true;
        }
    }

    return false;
}
} // namespace

juce::String displayProblem()
{
    const juce::String variable (std::getenv ("DISPLAY"));
    const auto name = variable.isNotEmpty() ? variable : displayWhenUnset;

    if (canOpen (name))
        return {};

    return JucePlugin_Name " needs a graphical display: cannot open display '" + name + "'"
           + (variable.isEmpty() ? " (DISPLAY is not set)" : "");
}
