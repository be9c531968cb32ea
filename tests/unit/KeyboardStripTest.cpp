#include "IgnoredXErrors.h"
#include "standalone/KeyboardStrip.h"

#include <gtest/gtest.h>

namespace
{
// The strip feeding a player's MIDI as in the application, where the audio callback takes the
// collected notes block by block.
class Strip : public ::testing::Test
{
protected:
    void SetUp() override
    {
        midi.reset (48000.0);
        strip.setSize (1400, KeyboardStrip::height);
    }

    // The note-ons and note-offs the next audio block would play, as "on 36, off 36".
    juce::String played()
    {
        juce::MidiBuffer block;
        midi.removeNextBlockOfMessages (block, 512);
        juce::StringArray events;
        for (const auto event : block)
        {
            const auto message = event.getMessage();
            if (message.isNoteOnOrOff())
                events.add ((message.isNoteOn() ? "on " : "off ") + juce::String (message.getNoteNumber()));
        }
        return events.joinIntoString (", ");
    }

    void press (const char* keys)
    {
        for (auto* key = keys; *key != 0; ++key)
            strip.keyPressed (juce::KeyPress (*key), nullptr);
    }

    juce::MidiMessageCollector midi;
    KeyboardStrip strip { midi };
};
} // namespace

TEST_F (Strip, ComputerKeysPlayTwoOctavesThatTheOctaveKeysShift)
{
    struct Case { const char* keys; const char* notes; };
    const Case cases[] = {
        { "z", "on 36" },                           // C2: the lowest key of the lower row
        { "s", "on 37" },
        { "m", "on 47" },
        { "q", "on 48" },                           // C3: the upper row, an octave up
        { "2", "on 49" },
        { "i", "on 60" },                           // C4: the top
        { "Z", "on 36" },                           // with shift too
        { "=z", "on 48" },
        { "==i", "on 84" },
        { "-z", "on 24" },
        { "---z", "on 24" },                        // no lower than C1
        { "=====i", "on 108" },                     // no higher than the keys shown
        { "zxcz", "on 36, on 38, on 40" },      // a held key does not start again
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.keys);
        KeyboardStrip fresh { midi };
        for (auto* key = c.keys; *key != 0; ++key)
            EXPECT_TRUE (fresh.keyPressed (juce::KeyPress (*key), nullptr));
        EXPECT_EQ (played(), c.notes);
        fresh.releaseKeys();
        played();
    }

    for (const auto* other : { "a", "p", "1", "/" })
        EXPECT_FALSE (strip.keyPressed (juce::KeyPress (*other), nullptr)) << other;
    EXPECT_FALSE (strip.keyPressed (juce::KeyPress ('z', juce::ModifierKeys::ctrlModifier, 0), nullptr));
    EXPECT_EQ (played(), "");
}

TEST_F (Strip, AKeyLetGoEndsItsNoteAtTheOctaveItStartedIn)
{
    press ("z=");
    EXPECT_EQ (played(), "on 36");

    // No key is down on the test's keyboard: whatever changed, every held key was let go.
    EXPECT_TRUE (strip.keyStateChanged (false, nullptr));
    EXPECT_EQ (played(), "off 36");
    EXPECT_FALSE (strip.keyStateChanged (false, nullptr));

    press ("xc");
    strip.releaseKeys();
    EXPECT_EQ (played(), "on 50, on 52, off 52, off 50");
}

TEST_F (Strip, KeysTypedIntoATextBoxStayThere)
{
    ignoreXErrors();
    juce::TextEditor box;
    box.setSize (100, 20);
    box.addToDesktop (juce::ComponentPeer::windowHasTitleBar);
    box.setVisible (true);
    box.grabKeyboardFocus();
    ASSERT_TRUE (box.hasKeyboardFocus (false));

    EXPECT_FALSE (strip.keyPressed (juce::KeyPress ('z'), nullptr));
    EXPECT_EQ (played(), "");
}

TEST_F (Strip, TheMouseClicksNotesAndMidiInputNotesAreShownWithoutBeingPlayedAgain)
{
    // The keys take a click only where they are the topmost component on the screen.
    ignoreXErrors();
    strip.addToDesktop (juce::ComponentPeer::windowHasTitleBar);
    strip.setVisible (true);

    auto* keys = dynamic_cast<juce::MidiKeyboardComponent*> (strip.getChildComponent (0));
    ASSERT_NE (keys, nullptr);
    const auto key = keys->getRectangleForKey (64).getCentre().translated (0.0f, keys->getHeight() * 0.3f).toInt();
    const auto now = juce::Time::getCurrentTime();
    const juce::MouseEvent down { juce::Desktop::getInstance().getMainMouseSource(), key.toFloat(), juce::ModifierKeys::leftButtonModifier,
                                  juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, keys, keys, now, key.toFloat(), now, 1, false };
    keys->mouseDown (down);
    keys->mouseUp (down.withNewPosition (key.toFloat()));
    EXPECT_EQ (played(), "on 64, off 64");

    strip.handleIncomingMidiMessage (nullptr, juce::MidiMessage::noteOn (1, 40, (juce::uint8) 100));
    strip.handleIncomingMidiMessage (nullptr, juce::MidiMessage::noteOn (9, 43, (juce::uint8) 100));
    EXPECT_TRUE (strip.isNoteShown (40));
    EXPECT_TRUE (strip.isNoteShown (43));
    strip.handleIncomingMidiMessage (nullptr, juce::MidiMessage::noteOff (1, 40));
    EXPECT_FALSE (strip.isNoteShown (40));
    EXPECT_EQ (played(), "");

    // A note played here and on a MIDI input at once shows until both let it go.
    press ("z");
    strip.handleIncomingMidiMessage (nullptr, juce::MidiMessage::noteOn (1, 36, (juce::uint8) 100));
    strip.releaseKeys();
    EXPECT_TRUE (strip.isNoteShown (36));
    EXPECT_EQ (played(), "on 36, off 36");
}
