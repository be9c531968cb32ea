#pragma once

#include <juce_core/juce_core.h>

#include <filesystem>

// A file as the command line names it: a path, or "-" for the standard output.
class NamedFile
{
public:
    static NamedFile standardOutput();
    explicit NamedFile (const juce::File& path);

    bool isStandardOutput() const { return path == juce::File(); }

    // The path; empty for the standard output.
    const juce::File& file() const { return path; }

    // How messages name it: the quoted path, or "the standard output".
    juce::String describe() const;

    // Where writing to the path lands: every symbolic link followed, the last one also when its
    // target does not exist yet. Not for the standard output.
    std::filesystem::path resolvedPath() const;

    // Whether both names reach one file, whatever links, ".." or hard links lie between them. Two
    // names of files that do not exist yet are one file when they resolve to one path.
    bool isSameFileAs (const NamedFile& other) const;

private:
    NamedFile() = default;

    juce::File path;
};
