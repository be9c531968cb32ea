#pragma once

#include "Vst3Bundle.h"

#include <cstdlib>
#include <utility>

// The plug-in's editor as a VST3 host shows it.

// Without a window manager some window properties do not exist, and the X library's default answer to
// asking for them is to end the process; desktop applications ignore such errors, and so does this host.
// The library stays loaded until the process ends, as in a desktop application, so that its own
// connection data is still there for leak checkers at exit.
inline void ignoreWindowSystemErrors()
{
    static auto* x11 = new juce::DynamicLibrary ("libX11.so.6");
    using ErrorHandler = int (*) (void*, void*);
    using SetErrorHandler = ErrorHandler (*) (ErrorHandler);

    if (auto setHandler = (SetErrorHandler) x11->getFunction ("XSetErrorHandler"))
        setHandler ([] (void*, void*) { return 0; });
}

using Size = std::pair<int, int>;

inline Size sizeOf (const juce::Component& component)
{
    return { component.getWidth(), component.getHeight() };
}

// The instrument's editor in the framework's VST3 host window, which passes the host's resizing
// through the plug-in's view (canResize, checkSizeConstraint, onSize). Each test has a home folder
// of its own, where the plug-in keeps the size chosen last.
class HostedEditor : public LoadedPlugin
{
protected:
    void SetUp() override
    {
        LoadedPlugin::SetUp();
        ignoreWindowSystemErrors();
        home.createDirectory();
        ::setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    }

    void TearDown() override
    {
        ::setenv ("HOME", homeBefore.toRawUTF8(), 1);
        home.deleteRecursively();
    }

    std::unique_ptr<juce::AudioProcessorEditor> openEditor (juce::AudioPluginInstance& instance)
    {
        std::unique_ptr<juce::AudioProcessorEditor> window (instance.createEditor());
        if (window != nullptr)
            window->addToDesktop (0);
        return window;
    }

    static Size screenSize()
    {
        const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
        return display != nullptr ? Size { display->userArea.getWidth(), display->userArea.getHeight() } : Size {};
    }

    const juce::String homeBefore = juce::SystemStats::getEnvironmentVariable ("HOME", {});
    const juce::File home = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("hosted-editor-" + juce::Uuid().toString());
};
