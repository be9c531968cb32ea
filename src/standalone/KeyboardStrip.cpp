/*
 * Puts a MidiKeyboardComponent in the strip and feeds it from three sources through one
 * MidiKeyboardState: mouse clicks, the computer keyboard through keyPressed and keyStateChanged,
 * and MIDI inputs through handleIncomingMidiMessage. Notes are told apart by channel. The strip's
 * own notes use the played channel and go on to the player's collector in handleNoteOn and
 * handleNoteOff; input notes are moved to another channel only to be shown. heldKeys ties each key
 * held down to the note it started, so the note that ends is the one that began, even after an
 * octave shift. Painting adds the computer keys' range on the left and a bar over those keys.
 */
#include "KeyboardStrip.h"

#include "BrulkLookAndFeel.h"
#include "Palette.h"

namespace
{
// The strip plays on this channel; the notes of the MIDI inputs are kept on another, to be shown
// without being played a second time.
constexpr int playedChannel = 1;
constexpr int inputChannel = 2;

// The keys shown: a piano's, A0 to C8, named with middle C as C4.
constexpr int lowestShownNote = 21, highestShownNote = 108;
constexpr int middleCOctave = 4;

// The computer keyboard's rows, lowest note first: each character plays the note that many
// semitones above the lowest.
const juce::String computerKeys { "zsxdcvgbhnjmq2w3er5t6y7ui" };
const juce::juce_wchar octaveDownKey = '-', octaveUpKey = '=';
// The last of the 25 characters, "i", plays this many semitones above the lowest note, and paint
// names that note as the top of the range: from C2 that is C4.
constexpr int computerKeysSpan = 24;
constexpr int firstLowestNote = 36;   // C2, for a bass
// The lowest note moves between C1 and 84 (C6), so the top computer key plays at most 108, the
// last key shown.
constexpr int lowestLowestNote = 24, highestLowestNote = highestShownNote - computerKeysSpan;

constexpr int rangeWidth = 96;
constexpr int markHeight = 4;
constexpr float rangeTextHeight = 13.0f;

bool isTyping()
{
    // A focused text box keeps every key, so typing a name there plays no notes.
    return dynamic_cast<juce::TextEditor*> (juce::Component::getCurrentlyFocusedComponent()) != nullptr;
}

juce::String noteName (int note)
{
    return juce::MidiMessage::getMidiNoteName (note, true, true, middleCOctave);
}
} // namespace

KeyboardStrip::KeyboardStrip (juce::MidiMessageCollector& playerMidi)
    : player (playerMidi), lowestNote (firstLowestNote)
{
    // The window hands the strip its keys; clicking the keys leaves the keyboard focus where it is.
    keys.clearKeyMappings();
    // With its mappings cleared the component plays no keys itself; octave shifts and held keys
    // are handled only in keyPressed.
    keys.setWantsKeyboardFocus (false);
    keys.setMouseClickGrabsKeyboardFocus (false);
    keys.setMidiChannel (playedChannel);
    keys.setAvailableRange (lowestShownNote, highestShownNote);
    keys.setScrollButtonsVisible (false);
    keys.setOctaveForMiddleC (middleCOctave);

    keys.setColour (juce::MidiKeyboardComponent::whiteNoteColourId, Palette::lightText);
    keys.setColour (juce::MidiKeyboardComponent::blackNoteColourId, Palette::deep);
    keys.setColour (juce::MidiKeyboardComponent::keySeparatorLineColourId, Palette::idleLine);
    keys.setColour (juce::MidiKeyboardComponent::mouseOverKeyOverlayColourId, Palette::orange.withAlpha ((juce::uint8) 0x40));
    keys.setColour (juce::MidiKeyboardComponent::keyDownOverlayColourId, Palette::orange.withAlpha ((juce::uint8) 0xd0));
    keys.setColour (juce::MidiKeyboardComponent::textLabelColourId, Palette::valueText);
    addAndMakeVisible (keys);

    state.addListener (this);
}

KeyboardStrip::~KeyboardStrip()
{
    state.removeListener (this);
}

bool KeyboardStrip::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    const auto modifiers = key.getModifiers();

    // Keys pressed with Command, Ctrl or Alt are shortcuts and are left to others by returning
    // false.
    if (isTyping() || modifiers.isCommandDown() || modifiers.isCtrlDown() || modifiers.isAltDown())
        return false;

    // Lower-cased so that an upper-case letter's code still finds its place in computerKeys. This
    // is also the code heldKeys stores.
    const auto character = juce::CharacterFunctions::toLowerCase ((juce::juce_wchar) key.getKeyCode());

    if (character == octaveDownKey || character == octaveUpKey)
    {
        shiftOctave (character == octaveUpKey ? 1 : -1);
        return true;
    }

    // The offset is semitones above lowestNote: "z" gives 0, "s" 1, "q" 12, "i" 24.
    const auto offset = computerKeys.indexOfChar (character);

    if (offset < 0)
        return false;

    // Held down, the key repeats: its note started at the first.
    if (heldKeys.count ((int) character) == 0)
    {
        const auto note = lowestNote + offset;
        // Storing the note with the key means its release ends this note, even if the octave moved
        // meanwhile.
        heldKeys[(int) character] = note;
        // Played through the state. The state's listener call passes it on to the player because
        // it is on the played channel.
        state.noteOn (playedChannel, note, 1.0f);
    }

    return true;
}

bool KeyboardStrip::keyStateChanged (bool, juce::Component*)
{
    auto released = false;

    // A held key still down is kept. A key let go has its note ended and is erased; erase returns
    // the next entry.
    for (auto held = heldKeys.begin(); held != heldKeys.end();)
    {
        if (juce::KeyPress::isKeyCurrentlyDown (held->first))
        {
            ++held;
            continue;
        }

        state.noteOff (playedChannel, held->second, 0.0f);
        held = heldKeys.erase (held);
        released = true;
    }

    // True only when a note ended, so only then does the change count as used.
    return released;
}

void KeyboardStrip::releaseKeys()
{
    // Every note the computer keyboard started ends, with no check of the keys, for when their
    // key-up events will not arrive.
    for (const auto& held : heldKeys)
        state.noteOff (playedChannel, held.second, 0.0f);

    heldKeys.clear();
}

void KeyboardStrip::handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage& message)
{
    // Channel 0 marks a message that has no channel, such as sysex or clock, which the keyboard
    // state has no use for.
    if (message.getChannel() == 0)
        return;

    auto shown = message;
    // Every input channel is folded onto inputChannel, so the state shows the note but
    // handleNoteOn does not pass it to the player.
    shown.setChannel (inputChannel);
    state.processNextMidiEvent (shown);
}

bool KeyboardStrip::isNoteShown (int note) const
{
    // 0xffff covers channels 1 to 16, so both the strip's notes and the inputs' notes count.
    return state.isNoteOnForChannels (0xffff, note);
}

void KeyboardStrip::handleNoteOn (juce::MidiKeyboardState* source, int channel, int note, float velocity)
{
    // Notes on the input channel were already played by the player from its own inputs; only the
    // strip's notes go to the collector.
    if (channel == playedChannel)
        player.handleNoteOn (source, channel, note, velocity);
}

void KeyboardStrip::handleNoteOff (juce::MidiKeyboardState* source, int channel, int note, float velocity)
{
    if (channel == playedChannel)
        player.handleNoteOff (source, channel, note, velocity);
}

void KeyboardStrip::shiftOctave (int octaves)
{
    // Clamped so the two octaves stay among the shown keys: from C2, "-" once gives C1, and a
    // second press stays at C1.
    lowestNote = juce::jlimit (lowestLowestNote, highestLowestNote, lowestNote + 12 * octaves);
    // Redraws the range text and the mark over the keys.
    repaint();
}

void KeyboardStrip::resized()
{
    auto area = getLocalBounds();
    area.removeFromLeft (rangeWidth);
    area.removeFromTop (markHeight);
    keys.setBounds (area);

    // The key width makes all 52 white keys of A0 to C8 fill the width, so the whole range shows
    // without scrolling.
    int whiteKeys = 0;

    for (int note = lowestShownNote; note <= highestShownNote; ++note)
        whiteKeys += juce::MidiMessage::isMidiNoteBlack (note) ? 0 : 1;

    keys.setKeyWidth ((float) area.getWidth() / (float) whiteKeys);
    keys.setLowestVisibleKey (lowestShownNote);
}

juce::Rectangle<int> KeyboardStrip::rangeArea() const
{
    // The same left part that resized leaves beside the keys, inset to give the text a margin.
    return getLocalBounds().removeFromLeft (rangeWidth).reduced (6, 8);
}

void KeyboardStrip::paint (juce::Graphics& g)
{
    g.fillAll (Palette::headerBar);

    auto area = rangeArea();
    g.setFont (makeFont (rangeTextHeight, juce::Font::bold));
    g.setColour (Palette::orange);
    // From C2 this reads "C2 - C4".
    g.drawText (noteName (lowestNote) + " - " + noteName (lowestNote + computerKeysSpan),
                area.removeFromTop (area.getHeight() / 2), juce::Justification::centred);
    g.setFont (makeFont (rangeTextHeight));
    g.setColour (Palette::mutedText);
    g.drawText (juce::String::charToString (octaveDownKey) + " " + juce::String::charToString (octaveUpKey) + " octave",
                area, juce::Justification::centred);
}

// The keys the computer keyboard plays, marked above them.
void KeyboardStrip::paintOverChildren (juce::Graphics& g)
{
    // Key rectangles are in the keyboard component's coordinates, so keys.getX() is added to place
    // the mark in the strip. The mark runs from the lowest key's left edge to the top key's right
    // edge, in the band above the keys.
    const auto from = keys.getRectangleForKey (lowestNote);
    const auto to = keys.getRectangleForKey (lowestNote + computerKeysSpan);
    const auto left = (float) keys.getX() + from.getX();
    g.setColour (Palette::orange);
    g.fillRect (juce::Rectangle<float> (left, 1.0f, (float) keys.getX() + to.getRight() - left, (float) markHeight - 2.0f));
}
