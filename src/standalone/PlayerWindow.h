#pragma once

#include "PlayerContent.h"
#include "ZoomedView.h"

#include <juce_data_structures/juce_data_structures.h>

// The application's window: the bar, the instrument's editor and the keyboard strip, drawn at the
// zoom step chosen in the bar (kept in the settings) or smaller, so that the whole window fits the
// screen it opens on. The keys typed into it play the strip. Closing it quits the application.
class PlayerWindow : public juce::DocumentWindow
{
public:
    PlayerWindow (PlayerParts& player, CurrentSound& sound, juce::PropertySet& settings);
    ~PlayerWindow() override;

    PlayerBar& bar() { return content.bar; }

    void closeButtonPressed() override;
    void activeWindowStatusChanged() override;

private:
    // Where the window goes: at first centred on the screen under the mouse, where it opens; later
    // where it is, moved only as far as it must to stay wholly on its screen.
    enum class Placement { centredUnderMouse, whereItIs };

    void zoomTo (int step, Placement placement);
    juce::BorderSize<int> frameSize() const;

    juce::PropertySet& settings;
    PlayerContent content;
    ZoomedView view { content };
};
