#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// Runs the function with what a hosted VST3 instance offers beyond the framework's plug-in model
// (its component, and its state as a VST3 preset file in both directions), which exists only while
// the instance is visited. Returns false for an instance of another format.
template <typename Function>
bool withVst3Client (juce::AudioPluginInstance& instance, Function&& function)
{
    struct Visitor : juce::ExtensionsVisitor
    {
        explicit Visitor (Function& f) : visit (f) {}

        void visitVST3Client (const VST3Client& client) override
        {
            visit (client);
            visited = true;
        }

        Function& visit;
        bool visited = false;
    };

    Visitor visitor (function);
    instance.getExtensions (visitor);
    return visitor.visited;
}
