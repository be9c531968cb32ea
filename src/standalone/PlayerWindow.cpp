#include "PlayerWindow.h"

#include "SettingsDocument.h"
#include "WindowZoom.h"

namespace
{
// Room for a title bar and borders, until the window manager has told how large they are.
const juce::BorderSize<int> assumedFrame { 40, 2, 2, 2 };

// The room on the screen under the mouse, or on the one the window is on.
juce::Rectangle<int> screenArea (const juce::Component& window, bool underMouse)
{
    const auto& displays = juce::Desktop::getInstance().getDisplays();
    const auto* display = underMouse ? displays.getDisplayForPoint (juce::Desktop::getMousePosition())
                                     : displays.getDisplayForRect (window.getScreenBounds());

    if (display == nullptr)
        display = displays.getPrimaryDisplay();

    return display != nullptr ? display->userArea : window.getBounds();
}
} // namespace

PlayerWindow::PlayerWindow (PlayerParts& player, CurrentSound& sound, juce::PropertySet& settingsToKeep)
    : DocumentWindow (JucePlugin_Name, juce::Colours::black, DocumentWindow::closeButton | DocumentWindow::minimiseButton),
      settings (settingsToKeep),
      content (player, sound)
{
    setUsingNativeTitleBar (true);
    setContentNonOwned (&view, true);
    setResizable (false, false);
    addKeyListener (&content.keys);

    content.bar.onZoomChosen = [this] (int step)
    {
        settings.setValue (SettingNames::zoom, step);
        zoomTo (step, Placement::whereItIs);
    };

    zoomTo (WindowZoom::stepFromText (settings.getValue (SettingNames::zoom)).value_or (WindowZoom::defaultStep),
            Placement::centredUnderMouse);
}

PlayerWindow::~PlayerWindow()
{
    removeKeyListener (&content.keys);
    clearContentComponent();
}

void PlayerWindow::closeButtonPressed()
{
    juce::JUCEApplication::getInstance()->systemRequestedQuit();
}

void PlayerWindow::activeWindowStatusChanged()
{
    DocumentWindow::activeWindowStatusChanged();

    if (! isActiveWindow())
        content.keys.releaseKeys();
}

// Drawn at the step, or as large as fits the screen with the window's frame.
void PlayerWindow::zoomTo (int step, Placement placement)
{
    const auto area = screenArea (*this, placement == Placement::centredUnderMouse);
    const auto frame = frameSize();
    const auto fitting = WindowZoom::fittingScale (area, { content.getWidth(), content.getHeight() }, frame);

    view.setScale (WindowZoom::shownScale (step, fitting));
    content.bar.showZoom (step, fitting);

    const auto framed = frame.addedTo (juce::Rectangle<int> (view.getWidth(), view.getHeight()));
    const auto placed = placement == Placement::whereItIs
                            ? framed.withPosition (frame.addedTo (getBounds()).getPosition()).constrainedWithin (area)
                            : area.withSizeKeepingCentre (framed.getWidth(), framed.getHeight());
    setBounds (frame.subtractedFrom (placed));
}

juce::BorderSize<int> PlayerWindow::frameSize() const
{
    if (auto* peer = getPeer())
        if (const auto frame = peer->getFrameSizeIfPresent())
            return *frame;

    return assumedFrame;
}
