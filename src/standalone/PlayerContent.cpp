/*
 * Lays out the window's content at its natural size: the bar on top, the processor's editor in the
 * middle and the keyboard strip below, with the strip hearing every enabled MIDI input while it
 * exists.
 */
#include "PlayerContent.h"

PlayerContent::PlayerContent (PlayerParts& player, CurrentSound& sound)
    : bar (player, sound),
      editor (player.processor.createEditorIfNeeded()),
      keys (player.midi),
      devices (player.devices)
{
    setLookAndFeel (&lookAndFeel);
    addAndMakeVisible (bar);
    addAndMakeVisible (editor.get());
    addAndMakeVisible (keys);
    setSize (editor->getWidth(), PlayerBar::height + editor->getHeight() + KeyboardStrip::height);
    devices.addMidiInputDeviceCallback ({}, &keys);
}

PlayerContent::~PlayerContent()
{
    // Unregistered first, so that no MIDI callback reaches the strip while it is being destroyed.
    devices.removeMidiInputDeviceCallback ({}, &keys);
    setLookAndFeel (nullptr);
}

void PlayerContent::paint (juce::Graphics& g)
{
    g.fillAll (findColour (juce::ResizableWindow::backgroundColourId));
}

void PlayerContent::resized()
{
    auto area = getLocalBounds();
    bar.setBounds (area.removeFromTop (PlayerBar::height));
    keys.setBounds (area.removeFromBottom (KeyboardStrip::height));
    editor->setBounds (area);
}
