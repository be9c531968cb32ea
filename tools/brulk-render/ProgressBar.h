#pragma once

#include <juce_core/juce_core.h>

// A one-line bar with elapsed and remaining time on standard error, drawn only when standard error
// is a terminal and only once a render has run for more than a moment.
class ProgressBar
{
public:
    explicit ProgressBar (bool wanted);
    ~ProgressBar();

    // The detail, such as counts, is shown after the percentage.
    void update (double fraction, const juce::String& detail = {});

private:
    void draw (double fraction, double elapsedSeconds, const juce::String& detail);

    const bool enabled;
    const double startMs;
    double lastDrawMs = 0.0;
    bool drawn = false;

    JUCE_DECLARE_NON_COPYABLE (ProgressBar)
};
