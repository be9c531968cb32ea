#pragma once

#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>

#include <optional>

// The standalone application's settings file. It is read once, at start: only a regular file of
// sane size is opened, and only what the strict reader reads and the checks pass reaches the
// framework's standalone player, as a set of clean values. A file that cannot be read, or that
// holds a damaged value, is moved aside beside itself (never over an earlier one) and its intact
// values are kept. The values are written back, in the framework's properties format and
// atomically, a moment after the player changes one and at quit.
class SettingsStore : private juce::Timer
{
public:
    explicit SettingsStore (const juce::File& file);
    ~SettingsStore() override;

    // Where the framework's standalone player keeps its settings (~/.config/Brulk Bass.settings on
    // Linux), so that the settings of earlier versions are found.
    static juce::File defaultFile();

    // What the player reads and writes.
    juce::PropertySet& values() { return properties; }

    // For the bar: that the settings could not be read, where they went and what starts afresh;
    // empty when they were read as they were.
    juce::String notice() const;

    // The same for the terminal, with the file's path and what was wrong.
    juce::String report() const;

    // Writes the values when they differ from the file's. False when they could not be written, or
    // must not be: a damaged file that could not be moved aside is left as it is.
    bool saveIfNeeded();

private:
    // Tells the store of every change the player makes.
    class Values : public juce::PropertySet
    {
    public:
        explicit Values (SettingsStore& storeToTell) : PropertySet (false), store (storeToTell) {}

    private:
        void propertyChanged() override;
        SettingsStore& store;
    };

    struct Damage
    {
        juce::String problem;
        juce::StringArray lostSettings;   // all of them when the file could not be read at all
        std::optional<juce::File> setAsideAs;
    };

    void read();
    void setAside (const juce::String& problem, const juce::StringArray& lostSettings);
    void timerCallback() override;

    const juce::File file;
    Values properties { *this };
    std::optional<Damage> damage;
    bool needsWriting = false;
};
