/*
 * Writes an output beside its destination under a hidden temporary name and moves it into place
 * only on commit. openStream and write both go to the temporary file, and every failure throws a
 * UserError that names the destination.
 */
#include "PendingFile.h"

#include "UserError.h"

void checkDestination (const juce::File& destination)
{
    if (! destination.getParentDirectory().isDirectory())
        throw UserError ("output folder " + quoted (destination.getParentDirectory()) + " does not exist");

    if (destination.isDirectory())
        throw UserError ("cannot write " + quoted (destination) + ": it is a folder");
}

PendingFile::PendingFile (const juce::File& file)
    : destination ((checkDestination (file), file)),
      temporary (file, juce::TemporaryFile::useHiddenFile)
{
}

std::unique_ptr<juce::FileOutputStream> PendingFile::openStream() const
{
    auto stream = std::make_unique<juce::FileOutputStream> (temporary.getFile());

    if (stream->failedToOpen())
        throw UserError ("cannot write " + quoted (destination) + ": " + stream->getStatus().getErrorMessage());

    return stream;
}

void PendingFile::write (const std::function<bool (juce::OutputStream&)>& writeContent) const
{
    const auto stream = openStream();
    const auto written = writeContent (*stream);
    // Flushing before the status check lets a write that failed while still buffered show up in
    // the status.
    stream->flush();

    if (! written || stream->getStatus().failed())
        throw UserError ("cannot write " + quoted (destination) + ": " + stream->getStatus().getErrorMessage());
}

void PendingFile::commit() const
{
    // A false result here means the move failed.
    if (! temporary.overwriteTargetFileWithTemporary())
        throw UserError ("cannot write " + quoted (destination));
}
