#pragma once

#include "PlayerContent.h"
#include "ZoomedView.h"

#include <juce_data_structures/juce_data_structures.h>

#include <optional>

// The application's window: the bar, the instrument's editor and the keyboard strip, drawn at the
// zoom step chosen in the bar (kept in the settings) or smaller, so that the whole window, its
// title bar included, fits the screen's work area. The keys typed into it play the strip. Closing
// it quits the application.
class PlayerWindow : public juce::DocumentWindow,
                     private juce::Timer
{
public:
    PlayerWindow (PlayerParts& player, CurrentSound& sound, juce::PropertySet& settings);
    ~PlayerWindow() override;

    PlayerBar& bar() { return content.bar; }

    void closeButtonPressed() override;
    void activeWindowStatusChanged() override;

private:
    // Where the window goes: centred on its screen (at first the one under the mouse), or where it
    // is, moved only as far as it must to stay wholly inside the screen's work area.
    enum class Placement { centred, whereItIs };

    void zoomTo (int step, Placement placement);
    juce::BorderSize<int> frameSize() const;
    juce::Rectangle<int> workArea() const;

    // A window manager frames the window only after it is shown, and one that has just started may
    // miss the request to show it or give it a size of its own: until the frame is known, and for a
    // moment after, the window asks again and fits itself to the frame it got.
    void timerCallback() override;
    void settle();

    juce::PropertySet& settings;
    PlayerContent content;
    ZoomedView view { content };
    int zoomStep;
    juce::BorderSize<int> fittedFrame;   // the frame the window's size allows for
    juce::Rectangle<int> fittedBounds;
    bool placedOnce = false;
    int settlingTicks = 0;
    std::optional<int> settledAtTick;
};
