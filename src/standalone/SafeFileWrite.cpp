/*
 * Writes the text to a hidden temporary file beside the target and renames it over the target. The
 * stream's scope closes before the rename, and any failure returns false first.
 */
#include "SafeFileWrite.h"

bool writeFileSafely (const juce::File& file, const juce::String& text)
{
    const juce::TemporaryFile temporary (file, juce::TemporaryFile::useHiddenFile);

    {
        juce::FileOutputStream out (temporary.getFile());

        if (! out.openedOk() || ! out.writeText (text, false, false, nullptr))
            return false;

        out.flush();

        if (out.getStatus().failed())
            return false;
    }

    return temporary.overwriteTargetFileWithTemporary();
}
