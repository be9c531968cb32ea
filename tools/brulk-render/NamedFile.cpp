#include "NamedFile.h"

#include "UserError.h"

#include <filesystem>
#include <optional>
#include <variant>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
// More links in a row than any real setting has is a loop.
constexpr int mostLinksFollowed = 40;

// A file that exists is known by its device and node, a name that does not yet by the path it
// resolves to.
using Node = std::pair<dev_t, ino_t>;
using Identity = std::variant<Node, std::filesystem::path>;

std::optional<Node> nodeOf (const NamedFile& named)
{
    struct stat status {};
    const auto found = named.isStandardOutput() ? fstat (STDOUT_FILENO, &status)
                                                : stat (named.file().getFullPathName().toRawUTF8(), &status);

    if (found != 0)
        return {};

    return Node { status.st_dev, status.st_ino };
}

Identity identityOf (const NamedFile& named)
{
    if (const auto node = nodeOf (named))
        return *node;

    return named.resolvedPath();
}
} // namespace

NamedFile NamedFile::standardOutput()
{
    return {};
}

NamedFile::NamedFile (const juce::File& file)
    : path (file)
{
    jassert (file != juce::File());
}

juce::String NamedFile::describe() const
{
    return isStandardOutput() ? juce::String ("the standard output") : quoted (path);
}

std::filesystem::path NamedFile::resolvedPath() const
{
    namespace fs = std::filesystem;
    fs::path resolved (path.getFullPathName().toStdString());
    std::error_code error;

    // The last link of a chain may name a file still to be made, which canonical paths do not reach.
    for (int i = 0; i < mostLinksFollowed && fs::is_symlink (fs::symlink_status (resolved, error)); ++i)
    {
        const auto target = fs::read_symlink (resolved, error);
        resolved = target.is_absolute() ? target : resolved.parent_path() / target;
    }

    const auto canonical = fs::weakly_canonical (resolved, error);
    return error ? resolved.lexically_normal() : canonical;
}

bool NamedFile::isSameFileAs (const NamedFile& other) const
{
    return identityOf (*this) == identityOf (other);
}
