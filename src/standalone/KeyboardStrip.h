#pragma once

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_utils/juce_audio_utils.h>

#include <map>

// The keys under the editor, to play without a MIDI keyboard: clicked with the mouse, or played on
// the computer keyboard, two octaves on its two rows of letter keys (Z to M and Q to I as the white
// keys, the rows above them as the black keys), "-" and "=" shifting them an octave down and up.
// The notes go into the player's MIDI like those of a MIDI input. The strip shows every note held,
// those of the MIDI inputs too, and marks the keys the computer keyboard plays.
class KeyboardStrip : public juce::Component,
                      public juce::KeyListener,
                      public juce::MidiInputCallback,
                      private juce::MidiKeyboardState::Listener
{
public:
    static constexpr int height = 60;

    explicit KeyboardStrip (juce::MidiMessageCollector& playerMidi);
    ~KeyboardStrip() override;

    // The window's keys, unless something before the strip used them or a text box is being typed
    // into: a note key starts its note, an octave key shifts the keys.
    using juce::Component::keyPressed;
    using juce::Component::keyStateChanged;
    bool keyPressed (const juce::KeyPress& key, juce::Component*) override;
    // A note key let go ends its note.
    bool keyStateChanged (bool isKeyDown, juce::Component*) override;

    // Ends the notes of the keys held, when the window no longer hears the keyboard.
    void releaseKeys();

    // The lowest note the computer keyboard plays.
    int lowestComputerNote() const { return lowestNote; }

    // A MIDI input's notes, to show them: the player plays them itself.
    void handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage& message) override;

    bool isNoteShown (int note) const;

    void resized() override;
    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;

private:
    void handleNoteOn (juce::MidiKeyboardState*, int channel, int note, float velocity) override;
    void handleNoteOff (juce::MidiKeyboardState*, int channel, int note, float velocity) override;

    void shiftOctave (int octaves);
    juce::Rectangle<int> rangeArea() const;

    juce::MidiMessageCollector& player;
    juce::MidiKeyboardState state;
    juce::MidiKeyboardComponent keys { state, juce::MidiKeyboardComponent::horizontalKeyboard };
    std::map<int, int> heldKeys;   // key code (a letter's in lower case), note
    int lowestNote;
};
