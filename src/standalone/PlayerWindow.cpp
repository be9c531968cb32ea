#include "PlayerWindow.h"

#include "EditorScale.h"
#include "SettingsDocument.h"
#include "WindowZoom.h"

namespace
{
// Room for a title bar and borders, until the window manager has told how large they are.
const juce::BorderSize<int> assumedFrame { 40, 2, 2, 2 };

// How often, and how long at most, the window checks its frame after it was shown; once its frame
// is known and it fits, it checks on for a while in case the window manager has second thoughts.
constexpr int settlingIntervalMs = 100;
constexpr int longestSettlingTicks = 100;
constexpr int ticksAfterSettled = 10;
} // namespace

PlayerWindow::PlayerWindow (PlayerParts& player, CurrentSound& sound, juce::PropertySet& settingsToKeep)
    : DocumentWindow (JucePlugin_Name, juce::Colours::black, DocumentWindow::closeButton | DocumentWindow::minimiseButton),
      settings (settingsToKeep),
      content (player, sound),
      zoomStep (WindowZoom::stepFromText (settings.getValue (SettingNames::zoom)).value_or (WindowZoom::defaultStep))
{
    setUsingNativeTitleBar (true);
    setContentNonOwned (&view, true);
    setResizable (false, false);
    addKeyListener (&content.keys);

    content.bar.onZoomChosen = [this] (int step)
    {
        settings.setValue (SettingNames::zoom, step);
        zoomStep = step;
        zoomTo (step, Placement::whereItIs);
    };

    // Sized and placed before it is shown, so that the window manager is asked for the right size.
    zoomTo (zoomStep, Placement::centred);
    startTimer (settlingIntervalMs);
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

// Drawn at the step, or as large as fits the work area with the window's frame.
void PlayerWindow::zoomTo (int step, Placement placement)
{
    const auto area = workArea();
    const auto frame = frameSize();
    const auto fitting = EditorScale::fitting (area, { content.getWidth(), content.getHeight() }, frame);

    view.setScale (WindowZoom::shownScale (step, fitting));
    content.bar.showZoom (step, fitting);

    const auto framed = frame.addedTo (juce::Rectangle<int> (view.getWidth(), view.getHeight()));
    const auto placed = placement == Placement::whereItIs
                            ? framed.withPosition (frame.addedTo (getBounds()).getPosition()).constrainedWithin (area)
                            : area.withSizeKeepingCentre (framed.getWidth(), framed.getHeight());
    fittedFrame = frame;
    fittedBounds = frame.subtractedFrom (placed);
    placedOnce = true;
    setBounds (fittedBounds);
}

juce::BorderSize<int> PlayerWindow::frameSize() const
{
    if (auto* peer = getPeer())
        if (const auto frame = peer->getFrameSizeIfPresent())
            return *frame;

    return assumedFrame;
}

// The room the window manager leaves for windows on the screen under the mouse, before the window
// is placed, and later on the window's own screen.
juce::Rectangle<int> PlayerWindow::workArea() const
{
    const auto& displays = juce::Desktop::getInstance().getDisplays();
    const auto* display = placedOnce ? displays.getDisplayForRect (getScreenBounds())
                                     : displays.getDisplayForPoint (juce::Desktop::getMousePosition());

    if (display == nullptr)
        display = displays.getPrimaryDisplay();

    return display != nullptr ? display->userArea : getBounds();
}

void PlayerWindow::timerCallback()
{
    if (! isVisible() || getPeer() == nullptr)
        return;

    settle();
    ++settlingTicks;

    if (! settledAtTick.has_value() && getPeer()->getFrameSizeIfPresent() && getBounds() == fittedBounds)
        settledAtTick = settlingTicks;

    if (settlingTicks >= longestSettlingTicks || (settledAtTick.has_value() && settlingTicks - *settledAtTick >= ticksAfterSettled))
        stopTimer();
}

void PlayerWindow::settle()
{
    auto& peer = *getPeer();

    if (peer.isMinimised())
        return;

    if (! peer.getFrameSizeIfPresent())
    {
        peer.setVisible (true);
        return;
    }

    // A window manager that started with the application may have set the work area since the
    // framework read it; the framework hands the displays out as constant but keeps them for this.
    const_cast<juce::Displays&> (juce::Desktop::getInstance().getDisplays()).refresh();

    if (frameSize() != fittedFrame || getBounds().getWidth() != fittedBounds.getWidth()
        || getBounds().getHeight() != fittedBounds.getHeight())
        zoomTo (zoomStep, Placement::centred);
    else if (! workArea().contains (frameSize().addedTo (getScreenBounds())))
        zoomTo (zoomStep, Placement::whereItIs);
}
