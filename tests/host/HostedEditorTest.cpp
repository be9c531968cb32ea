#include "HostedEditor.h"

#include <map>

namespace
{
// The window's size when it opens on the virtual screens the tests run on: at full size where it
// fits with the host's window around it, else at the largest size that does.
const std::map<Size, Size> openingSizes {
    { { 1920, 1080 }, { 1400, 940 } },
    { { 1366, 768 }, { 1043, 700 } },
    { { 1280, 1024 }, { 1272, 854 } },
};

void expectProportionsKept (Size size)
{
    EXPECT_NEAR (size.first * 940.0 / 1400.0, size.second, 1.0) << size.first << " x " << size.second;
}
} // namespace

TEST_F (HostedEditor, OpensAtTheLargestSizeUpToFullThatFitsTheScreen)
{
    // Run on a virtual screen of a known size, the test makes sure it has that screen.
    const auto screen = screenSize();
    const auto expectedScreen = juce::SystemStats::getEnvironmentVariable ("BRULK_VIRTUAL_SCREEN", {});
    if (expectedScreen.isNotEmpty())
        EXPECT_EQ (juce::String (screen.first) + "x" + juce::String (screen.second), expectedScreen);

    auto instance = instantiate();
    ASSERT_NE (instance, nullptr);
    auto window = openEditor (*instance);
    ASSERT_NE (window, nullptr);

    const auto opened = sizeOf (*window);
    expectProportionsKept (opened);
    EXPECT_LE (opened.first, screen.first);
    EXPECT_LE (opened.second, screen.second);

    // On the screens the tests run on, the size itself; elsewhere only that it fits.
    if (const auto known = openingSizes.find (screen); known != openingSizes.end())
        EXPECT_EQ (opened, known->second) << "on " << screen.first << " x " << screen.second;
}

TEST_F (HostedEditor, TakesTheSizeTheHostAsksForWithItsProportionsKept)
{
    auto instance = instantiate();
    ASSERT_NE (instance, nullptr);
    auto window = openEditor (*instance);
    ASSERT_NE (window, nullptr);

    struct Case { Size asked, given; };
    const Case cases[] = {
        { { 700, 500 }, { 700, 470 } },
        { { 1000, 1000 }, { 1000, 672 } },   // the framework rounds a height between pixels up
        { { 1400, 940 }, { 1400, 940 } },
        { { 300, 200 }, { 700, 470 } },       // no smaller than half
        { { 4000, 3000 }, { 2800, 1880 } },   // no larger than twice
    };

    for (const auto& c : cases)
    {
        window->setSize (c.asked.first, c.asked.second);
        EXPECT_EQ (sizeOf (*window), c.given) << c.asked.first << " x " << c.asked.second;

        // The plug-in's view took the size: asked for its size afresh, it answers with that.
        ASSERT_EQ (window->getNumChildComponents(), 1);
        EXPECT_EQ (sizeOf (*window->getChildComponent (0)), c.given);
        window->setVisible (false);
        window->setVisible (true);
        EXPECT_EQ (sizeOf (*window), c.given) << "as the view says";
    }
}

TEST_F (HostedEditor, HonoursTheHostsContentScale)
{
    auto instance = instantiate();
    ASSERT_NE (instance, nullptr);
    auto window = openEditor (*instance);
    ASSERT_NE (window, nullptr);

    window->setSize (1400, 940);
    window->setScaleFactor (1.5f);
    EXPECT_EQ (sizeOf (*window), Size (2100, 1410));

    window->setScaleFactor (1.0f);
    EXPECT_EQ (sizeOf (*window), Size (1400, 940));
}

TEST_F (HostedEditor, NewWindowsOpenAtTheSizeChosenLastWhichTheStateLeavesOut)
{
    auto instance = instantiate();
    ASSERT_NE (instance, nullptr);

    juce::MemoryBlock stateBefore;
    instance->getStateInformation (stateBefore);

    openEditor (*instance)->setSize (800, 537); // and closed

    juce::MemoryBlock stateAfter;
    instance->getStateInformation (stateAfter);
    EXPECT_EQ (stateAfter, stateBefore) << "the window's size is no part of the instance's state";

    auto another = instantiate();
    ASSERT_NE (another, nullptr);
    auto window = openEditor (*another);
    ASSERT_NE (window, nullptr);
    EXPECT_EQ (sizeOf (*window), Size (800, 537));
}
