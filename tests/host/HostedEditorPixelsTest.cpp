#include "HostedEditor.h"
#include "WindowPixels.h"

// At full size the window shows, pixel for pixel, the picture of the editor in the documents, which
// the editor's own tests draw. The picture is drawn with the framework the package is built with;
// later versions render text a little differently.
#if JUCE_MAJOR_VERSION == 7
TEST_F (HostedEditor, AtFullSizeShowsTheEditorsPicturePixelForPixel)
{
    const auto screen = screenSize();
    if (screen.first < 1400 || screen.second < 940)
        GTEST_SKIP() << "the screen is smaller than the window at full size";

    movePointerToTheScreensCorner();
    auto instance = instantiate();
    ASSERT_NE (instance, nullptr);
    auto window = openEditor (*instance);
    ASSERT_NE (window, nullptr);
    window->setTopLeftPosition (0, 0);
    window->setSize (1400, 940);

    // The plug-in draws on the host's message loop.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (1500);

    auto* peer = window->getPeer();
    ASSERT_NE (peer, nullptr);
    const auto shown = windowPixels ((unsigned long) (juce::pointer_sized_uint) peer->getNativeHandle(), 1400, 940);
    ASSERT_EQ (shown.size(), (size_t) (1400 * 940));

    const auto picture = juce::ImageFileFormat::loadFrom (juce::File (BRULK_EDITOR_PICTURE));
    ASSERT_EQ (picture.getBounds(), juce::Rectangle<int> (0, 0, 1400, 940));

    int differing = 0;
    for (int y = 0; y < 940; ++y)
        for (int x = 0; x < 1400; ++x)
            differing += shown[(size_t) (y * 1400 + x)] == picture.getPixelAt (x, y).getARGB() ? 0 : 1;
    EXPECT_EQ (differing, 0);
}
#endif
