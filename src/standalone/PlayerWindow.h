#pragma once

#include "PlayerBar.h"

// The application's window: the bar above the instrument's editor. Closing it quits the application.
class PlayerWindow : public juce::DocumentWindow
{
public:
    explicit PlayerWindow (juce::StandalonePluginHolder& player);

    PlayerBar& bar();

    void closeButtonPressed() override;
};
