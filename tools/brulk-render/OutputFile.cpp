#include "OutputFile.h"

#include "UserError.h"

#include <cerrno>
#include <chrono>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{
constexpr const char* temporaryPrefix = ".brulk-render-";
constexpr const char* temporarySuffix = ".partial";

// Older than any run lasts: a temporary file this old was left by a run that was killed.
constexpr auto leftoverAge = std::chrono::hours (24);

constexpr int namingAttempts = 100;

// What is written or copied in one call: the writers hand over a block or a header field at a time.
constexpr size_t chunkBytes = 1 << 16;

juce::String reasonFor (int error)
{
    return std::strerror (error);
}

bool isTemporaryName (const std::string& name)
{
    const std::string prefix (temporaryPrefix), suffix (temporarySuffix);
    return name.size() > prefix.size() + suffix.size() && name.compare (0, prefix.size(), prefix) == 0
        && name.compare (name.size() - suffix.size(), suffix.size(), suffix) == 0;
}

void removeLeftovers (const fs::path& folder)
{
    const auto oldest = std::chrono::system_clock::to_time_t (std::chrono::system_clock::now() - leftoverAge);
    std::error_code error;

    for (const auto& entry : fs::directory_iterator (folder, fs::directory_options::skip_permission_denied, error))
    {
        struct stat status {};

        if (isTemporaryName (entry.path().filename().string()) && lstat (entry.path().c_str(), &status) == 0
            && S_ISREG (status.st_mode) && status.st_mtime < oldest)
            unlink (entry.path().c_str());
    }
}

// The system's folder for temporary files ($TMPDIR, or /tmp).
fs::path temporaryFolder()
{
    std::error_code error;
    const auto folder = fs::temp_directory_path (error);
    return error ? fs::path ("/tmp") : folder;
}

// Whether an existing file is sent the content rather than replaced by it: a device, a FIFO or a
// socket. Throws a UserError for a folder, and for a file that cannot be written.
bool isWrittenThrough (const NamedFile& destination)
{
    const auto* path = destination.file().getFullPathName().toRawUTF8();
    struct stat status {};

    if (stat (path, &status) != 0)
    {
        if (errno == ENOENT)
            return false;

        throw UserError ("cannot write " + destination.describe() + ": " + reasonFor (errno));
    }

    if (S_ISDIR (status.st_mode))
        throw UserError ("cannot write " + destination.describe() + ": it is a folder");

    if (access (path, W_OK) != 0)
        throw UserError ("cannot write " + destination.describe() + ": " + reasonFor (errno));

    return ! S_ISREG (status.st_mode);
}

// Writes all the bytes, however many calls that takes; false with errno set when one fails.
bool writeAll (int file, const char* data, size_t numBytes)
{
    while (numBytes > 0)
    {
        const auto written = ::write (file, data, numBytes);

        if (written < 0)
        {
            if (errno == EINTR)
                continue;

            return false;
        }

        data += written;
        numBytes -= (size_t) written;
    }

    return true;
}
} // namespace

// What the writers write through: every call goes straight to the temporary file, so that a failure
// is known to the output file, whoever owns the stream.
class OutputFile::Stream : public juce::OutputStream
{
public:
    explicit Stream (OutputFile& o) : owner (o) {}

    void flush() override { owner.writeBuffered(); }
    bool setPosition (juce::int64 newPosition) override { return owner.seek (newPosition); }
    juce::int64 getPosition() override { return owner.position; }
    bool write (const void* data, size_t numBytes) override { return owner.append (data, numBytes); }

private:
    OutputFile& owner;
};

OutputFile::OutputFile (const NamedFile& named)
    : destination (named),
      writeThrough (destination.isStandardOutput() || isWrittenThrough (destination))
{
    if (! destination.isStandardOutput())
        target = writeThrough ? fs::path (destination.file().getFullPathName().toStdString()) : destination.resolvedPath();

    const auto folder = writeThrough ? temporaryFolder() : target.parent_path();

    if (! fs::is_directory (folder))
        throw UserError ("output folder " + quoted (juce::File (folder.string())) + " does not exist");

    makeTemporaryFile (folder);
}

OutputFile::~OutputFile()
{
    if (temporary >= 0)
        close (temporary);

    if (! temporaryPath.empty())
        unlink (temporaryPath.c_str());
}

void OutputFile::makeTemporaryFile (const fs::path& folder)
{
    removeLeftovers (folder);

    for (int attempt = 0; attempt < namingAttempts; ++attempt)
    {
        const auto name = temporaryPrefix + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()) + temporarySuffix;
        const auto path = folder / name.toStdString();
        temporary = open (path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);

        if (temporary >= 0)
        {
            temporaryPath = path;
            return;
        }

        if (errno != EEXIST)
            break;
    }

    throw UserError ("cannot write " + destination.describe() + ": cannot make a temporary file in "
                     + quoted (juce::File (folder.string())) + ": " + reasonFor (errno));
}

std::unique_ptr<juce::OutputStream> OutputFile::openStream()
{
    return std::make_unique<Stream> (*this);
}

void OutputFile::write (const std::function<bool (juce::OutputStream&)>& writeContent)
{
    Stream stream (*this);

    if (! writeContent (stream) && failure.isEmpty())
        failure = "cannot write " + destination.describe();

    writeBuffered();
    throwIfFailed();
}

bool OutputFile::append (const void* data, size_t numBytes)
{
    if (buffered.size() + numBytes > chunkBytes && ! writeBuffered())
        return false;

    if (failure.isNotEmpty())
        return false;

    const auto* bytes = static_cast<const char*> (data);
    buffered.insert (buffered.end(), bytes, bytes + numBytes);
    position += (juce::int64) numBytes;
    return buffered.size() < chunkBytes || writeBuffered();
}

bool OutputFile::writeBuffered()
{
    if (failure.isNotEmpty())
        return false;

    if (! writeAll (temporary, buffered.data(), buffered.size()))
        failWritingTemporaryFile (errno);

    buffered.clear();
    return failure.isEmpty();
}

bool OutputFile::seek (juce::int64 newPosition)
{
    if (! writeBuffered())
        return false;

    if (lseek (temporary, (off_t) newPosition, SEEK_SET) < 0)
    {
        failWritingTemporaryFile (errno);
        return false;
    }

    position = newPosition;
    return true;
}

void OutputFile::failWith (int error)
{
    if (failure.isEmpty())
        failure = "cannot write " + destination.describe() + ": " + reasonFor (error);
}

// Content sent through waits in the temporary folder, which is then where the failure lies.
void OutputFile::failWritingTemporaryFile (int error)
{
    failWith (error);

    if (writeThrough)
        failure << " (its temporary file in " << quoted (juce::File (temporaryPath.parent_path().string())) << ")";
}

void OutputFile::throwIfFailed() const
{
    if (failure.isNotEmpty())
        throw UserError (failure);
}

void OutputFile::commit()
{
    writeBuffered();
    throwIfFailed();

    if (writeThrough)
        sendToDestination();
    else
        replaceDestination();

    throwIfFailed();
}

// Written to the disk before it takes the destination's name, so that a write the disk could not
// keep is reported here, and a crash right after cannot leave an empty file under the name.
void OutputFile::replaceDestination()
{
    const auto synced = fsync (temporary) == 0;
    const auto closed = close (temporary) == 0;
    temporary = -1;

    if (! synced || ! closed || rename (temporaryPath.c_str(), target.c_str()) != 0)
        return failWith (errno);

    temporaryPath.clear();
}

void OutputFile::sendToDestination()
{
    const auto output = destination.isStandardOutput() ? STDOUT_FILENO
                                                       : open (target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);

    if (output < 0)
        return failWith (errno);

    std::vector<char> chunk (chunkBytes);
    auto sent = lseek (temporary, 0, SEEK_SET) == 0;

    while (sent)
    {
        const auto numRead = ::read (temporary, chunk.data(), chunk.size());

        if (numRead < 0 && errno == EINTR)
            continue;

        if (numRead <= 0)
        {
            sent = numRead == 0;
            break;
        }

        sent = writeAll (output, chunk.data(), (size_t) numRead);
    }

    const auto error = errno;

    if (output != STDOUT_FILENO && close (output) != 0 && sent)
        return failWith (errno);

    if (! sent)
        failWith (error);
}
