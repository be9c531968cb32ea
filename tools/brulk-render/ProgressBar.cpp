/*
 * Draws a one-line progress bar on standard error, and update throttles the drawing. Nothing is
 * drawn in the first half second, then at most one redraw every 100 ms. Each draw starts with a
 * carriage return so that it overwrites the previous one. The destructor erases the line, if one
 * was ever drawn, so later output starts on a clean line.
 */
#include "ProgressBar.h"

#include <cstdio>
#include <unistd.h>

namespace
{
constexpr double momentMs = 500.0;
constexpr double redrawIntervalMs = 100.0;
constexpr int barWidth = 30;

double nowMs()
{
    return juce::Time::getMillisecondCounterHiRes();
}

juce::String minutesAndSeconds (double seconds)
{
    // Rounded to whole seconds: 125.4 s gives "2:05".
    const auto whole = juce::roundToInt (seconds);
    return juce::String (whole / 60) + ":" + juce::String (whole % 60).paddedLeft ('0', 2);
}
} // namespace

// A redirected standard error never gets the bar or its control characters.
ProgressBar::ProgressBar (bool wanted)
    : enabled (wanted && isatty (fileno (stderr)) != 0),
      startMs (nowMs())
{
}

ProgressBar::~ProgressBar()
{
    if (drawn)
        std::fputs ("\r\033[K", stderr);
}

void ProgressBar::update (double fraction, const juce::String& detail)
{
    if (! enabled)
        return;

    const auto now = nowMs();

    if (now - startMs < momentMs || now - lastDrawMs < redrawIntervalMs)
        return;

    lastDrawMs = now;
    // The fraction is clamped, so a caller overshooting 1 still draws a full bar.
    draw (juce::jlimit (0.0, 1.0, fraction), (now - startMs) / 1000.0, detail);
}

void ProgressBar::draw (double fraction, double elapsedSeconds, const juce::String& detail)
{
    const auto filled = juce::roundToInt (fraction * barWidth);
    // A linear estimate. A quarter done after 10 s leaves 10 × 0.75 / 0.25 = 30 s. With no
    // progress yet it shows 0:00.
    const auto remainingSeconds = fraction > 0.0 ? elapsedSeconds * (1.0 - fraction) / fraction : 0.0;

    // At fraction 0.5 the bar holds 15 '#' and 15 '-' and reads " 50%".
    const auto line = "\r[" + juce::String::repeatedString ("#", filled) + juce::String::repeatedString ("-", barWidth - filled)
                    + "] " + juce::String (juce::roundToInt (fraction * 100.0)).paddedLeft (' ', 3) + "%  "
                    + (detail.isEmpty() ? juce::String() : detail + ", ")
                    + minutesAndSeconds (elapsedSeconds) + " elapsed, " + minutesAndSeconds (remainingSeconds) + " left";

    std::fputs (line.toRawUTF8(), stderr);
    std::fflush (stderr);
    drawn = true;
}
