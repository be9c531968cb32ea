#include "PlayerWindow.h"

#include "BrulkLookAndFeel.h"
#include "FrameworkPlayer.h"

namespace
{
// The bar and the editor, in the instrument's look.
class PlayerContent : public juce::Component
{
public:
    explicit PlayerContent (juce::StandalonePluginHolder& player)
        : bar (player),
          editor (player.processor->createEditorIfNeeded())
    {
        setLookAndFeel (&lookAndFeel);
        addAndMakeVisible (bar);
        addAndMakeVisible (editor.get());
        setSize (editor->getWidth(), PlayerBar::height + editor->getHeight());
    }

    ~PlayerContent() override
    {
        setLookAndFeel (nullptr);
    }

    void paint (juce::Graphics& g) override
    {
        g.fillAll (findColour (juce::ResizableWindow::backgroundColourId));
    }

    void resized() override
    {
        auto area = getLocalBounds();
        bar.setBounds (area.removeFromTop (PlayerBar::height));
        editor->setBounds (area);
    }

    BrulkLookAndFeel lookAndFeel;
    PlayerBar bar;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
};
} // namespace

PlayerWindow::PlayerWindow (juce::StandalonePluginHolder& player)
    : DocumentWindow (JucePlugin_Name, juce::Colours::black, DocumentWindow::closeButton | DocumentWindow::minimiseButton)
{
    setUsingNativeTitleBar (true);
    setContentOwned (new PlayerContent (player), true);
    setResizable (false, false);
    centreWithSize (getWidth(), getHeight());
}

PlayerBar& PlayerWindow::bar()
{
    return static_cast<PlayerContent*> (getContentComponent())->bar;
}

void PlayerWindow::closeButtonPressed()
{
    juce::JUCEApplication::getInstance()->systemRequestedQuit();
}
