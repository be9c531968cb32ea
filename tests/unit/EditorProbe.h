#pragma once

#include "EditorContent.h"

#include <stdexcept>
#include <vector>

// Finds the editor's controls by their component IDs, as the editor sets them, and ticks its timer.
struct EditorProbe
{
    using Editor = EditorContent;

    explicit EditorProbe (Editor& e) : editor (e) {}

    template <typename ControlType = juce::Component>
    ControlType& control (const juce::String& id) const
    {
        auto* found = dynamic_cast<ControlType*> (editor.findChildWithID (id));
        if (found == nullptr)
            throw std::logic_error ("no control of the asked kind has the ID " + id.toStdString());
        return *found;
    }

    juce::Slider& slider (const juce::String& id) const { return control<juce::Slider> (id); }

    // The buttons of a waveform parameter's row, in index order.
    std::vector<WaveformButton*> waveButtons (const juce::String& parameterID) const
    {
        std::vector<WaveformButton*> row;
        while (auto* button = dynamic_cast<WaveformButton*> (editor.findChildWithID (parameterID + "." + juce::String ((int) row.size()))))
            row.push_back (button);
        return row;
    }

    const BrulkLookAndFeel& lookAndFeel() const { return dynamic_cast<const BrulkLookAndFeel&> (editor.getLookAndFeel()); }

    juce::Timer& timer() const { return editor; }

    // One tick of the editor's timer, as the message loop would deliver it.
    void tick() const { timer().timerCallback(); }

    Editor& editor;
};

// The position of the row's button that is on, -1 when none is, -2 when more than one is.
inline int selectedIn (const EditorProbe& probe, const juce::String& row)
{
    int selected = -1;
    const auto buttons = probe.waveButtons (row);
    for (size_t i = 0; i < buttons.size(); ++i)
        if (buttons[i]->getToggleState())
            selected = selected == -1 ? (int) i : -2;
    return selected;
}

// Mouse gestures delivered straight to a component, at its centre.
inline juce::MouseEvent mouseEventOn (juce::Component& component, int numberOfClicks)
{
    const auto centre = component.getLocalBounds().getCentre().toFloat();
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(), centre, juce::ModifierKeys::leftButtonModifier,
             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
             juce::MouseInputSource::defaultTiltY, &component, &component, now, centre, now, numberOfClicks, false };
}

inline void click (juce::Component& component)
{
    const auto event = mouseEventOn (component, 1);
    component.mouseDown (event);
    component.mouseUp (event);
}

inline void doubleClick (juce::Component& component)
{
    component.mouseDoubleClick (mouseEventOn (component, 2));
}
