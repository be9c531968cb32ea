// Draws the editor of a fresh instance for hosts' plug-in browsers: the VST3 bundle's snapshots,
// at the editor's size and at twice its size for dense screens.
//
//     brulk-draw-snapshots FOLDER CLASS_ID
//
// writes FOLDER/<CLASS_ID>_snapshot.png and FOLDER/<CLASS_ID>_snapshot_2.0x.png.

#include "PluginEditor.h"
#include "PluginProcessor.h"

#include <iostream>

namespace
{
struct Snapshot
{
    const char* suffix;
    float scale;
};

constexpr Snapshot snapshots[] { { "_snapshot.png", 1.0f }, { "_snapshot_2.0x.png", 2.0f } };

bool writePng (const juce::Image& image, const juce::File& file)
{
    file.deleteFile();
    juce::FileOutputStream stream (file);
    return stream.openedOk() && juce::PNGImageFormat().writeImageToStream (image, stream);
}
} // namespace

int main (int argc, char* argv[])
{
    const juce::ScopedJuceInitialiser_GUI framework;

    if (argc != 3)
    {
        std::cerr << "usage: brulk-draw-snapshots FOLDER CLASS_ID" << std::endl;
        return 2;
    }

    const juce::File folder (argv[1]);
    const juce::String classId (argv[2]);

    BrulkBassAudioProcessor processor;
    BrulkBassAudioProcessorEditor editor (processor);

    for (const auto& snapshot : snapshots)
    {
        // The picture the editor's tests take, at the scale asked for.
        const auto image = editor.createComponentSnapshot (editor.getLocalBounds(), true, snapshot.scale);
        const auto file = folder.getChildFile (classId + snapshot.suffix);

        if (! folder.createDirectory() || ! writePng (image, file))
        {
            std::cerr << "brulk-draw-snapshots: cannot write " << file.getFullPathName() << std::endl;
            return 1;
        }
    }

    return 0;
}
