/*
 * Stress check that runs the processor's rendering and random parameter automation on two
 * background threads while this thread repeatedly opens an editor, drives its controls, snapshots
 * it, and saves and restores state. Each helper class starts its thread in its constructor and
 * stops and joins it in its destructor, so the scope of the helpers bounds the concurrency. The
 * audio thread records whether every sample of channel 0 stayed finite and counts its blocks.
 * Timers are run by hand after a sleep, so that editor and parameter timers fire between the
 * steps.
 */
#include "PluginProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;
constexpr int editorRounds = 40;

// The audio thread of a host: blocks with notes, until told to stop.
class AudioThread
{
public:
    // The thread member is declared last, so processor and the atomics are initialised before run
    // starts on the new thread.
    explicit AudioThread (BrulkBassAudioProcessor& p) : processor (p), thread ([this] { run(); }) {}

    ~AudioThread()
    {
        // Setting stop first lets the loop finish its current block and leave; join then waits, so
        // processor is not touched after this object is gone.
        stop = true;
        thread.join();
    }

    bool producedOnlyFiniteSamples() const { return finite; }
    int blocksProcessed() const { return blocks; }

private:
    void run()
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;

        for (int n = 0; ! stop; ++n)
        {
            midi.clear();
            // Notes cycle through 36..59, and the note-off names note minus 5 at a different
            // position. For example, n = 40 gives a note-on for 52 at sample 40 and a note-off for
            // 47 at sample 24, before the note-on.
            const int note = 36 + (n % 24);
            midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), n % blockSize);
            midi.addEvent (juce::MidiMessage::noteOff (1, note - 5), (n * 7) % blockSize);
            processor.processBlock (buffer, midi);

            // Only channel 0 is checked; once any sample is NaN or infinite, finite stays false
            // for good.
            for (int i = 0; i < blockSize; ++i)
                finite = finite && std::isfinite (buffer.getSample (0, i));

            ++blocks;
        }
    }

    BrulkBassAudioProcessor& processor;
    std::atomic<bool> stop { false };
    std::atomic<bool> finite { true };
    std::atomic<int> blocks { 0 };
    std::thread thread;
};

// A host automating every parameter from a thread of its own.
class AutomationThread
{
public:
    explicit AutomationThread (BrulkBassAudioProcessor& p) : processor (p), thread ([this] { run(); }) {}

    ~AutomationThread()
    {
        stop = true;
        thread.join();
    }

private:
    void run()
    {
        // The fixed seed repeats the sequence of parameter picks, though not its interleaving with
        // the other threads.
        juce::Random random (7);
        const auto& params = processor.getParameters();

        while (! stop)
        {
            // nextInt (n) gives an index in 0..n-1, and each change is wrapped in a gesture as a
            // host would send it.
            auto* p = params[random.nextInt (params.size())];
            p->beginChangeGesture();
            p->setValueNotifyingHost (random.nextFloat());
            p->endChangeGesture();
            std::this_thread::yield();
        }
    }

    BrulkBassAudioProcessor& processor;
    std::atomic<bool> stop { false };
    std::thread thread;
};

// What a user does with an open editor: moves every slider, flips every button (which clicks it)
// and picks an item in every list.
void playWith (juce::Component& component, juce::Random& random)
{
    // Recurses depth-first through every descendant, so controls nested inside other components
    // are reached too. Synchronous notification runs listeners on this thread before the next
    // control is touched.
    for (auto* child : component.getChildren())
    {
        if (auto* slider = dynamic_cast<juce::Slider*> (child))
            slider->setValue (slider->proportionOfLengthToValue (random.nextDouble()), juce::sendNotificationSync);
        else if (auto* button = dynamic_cast<juce::Button*> (child))
            button->setToggleState (! button->getToggleState(), juce::sendNotificationSync);
        else if (auto* box = dynamic_cast<juce::ComboBox*> (child))
            box->setSelectedItemIndex (random.nextInt (juce::jmax (1, box->getNumItems())), juce::sendNotificationSync);

        playWith (*child, random);
    }
}

// Lets the message thread's timers (editor sync, parameter tree flush) run as they would in a host.
void runTimersAfter (int milliseconds)
{
    std::this_thread::sleep_for (std::chrono::milliseconds (milliseconds));
    // Sleeping first lets timers whose interval has passed count as pending when they are called.
    juce::Timer::callPendingTimersSynchronously();
}
} // namespace

TEST (Threads, EditorsStateAndAutomationRunBesideTheAudioThread)
{
    BrulkBassAudioProcessor processor;
    // Prepared before the threads exist, since the audio thread calls processBlock as soon as it
    // starts.
    processor.prepareToPlay (sampleRate, blockSize);
    juce::Random random (11);

    {
        AudioThread audio (processor);
        // Destroyed in reverse order, so automation stops before the audio thread does.
        AutomationThread automation (processor);

        for (int round = 0; round < editorRounds; ++round)
        {
            // A new editor each round, destroyed at the end of the round while both threads keep
            // running.
            std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
            runTimersAfter (20);
            playWith (*editor, random);
            editor->createComponentSnapshot (editor->getLocalBounds());
            runTimersAfter (20);

            // State is saved, the controls are moved again, and then the saved state is restored,
            // all while the threads keep running.
            juce::MemoryBlock state;
            processor.getStateInformation (state);
            playWith (*editor, random);
            processor.setStateInformation (state.getData(), (int) state.getSize());
            runTimersAfter (10);
        }

        // Read before the closing brace joins the threads; both values are atomics.
        EXPECT_GT (audio.blocksProcessed(), 0);
        EXPECT_TRUE (audio.producedOnlyFiniteSamples());
    }

    // Runs only after both threads have been joined at the end of the block above.
    processor.releaseResources();
}
