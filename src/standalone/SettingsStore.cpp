#include "SettingsStore.h"

#include "SafeFileWrite.h"
#include "SettingsDocument.h"

#include <juce_data_structures/juce_data_structures.h>

#include <filesystem>

namespace
{
namespace fs = std::filesystem;

// A hundred times what the application writes (a few kilobytes), and small enough that reading
// the worst of what fits, and the sound in it, takes a fraction of a second.
constexpr juce::int64 maxSettingsBytes = 256 * 1024;

// Like the framework's properties file, a change is written a moment later rather than at once.
constexpr int saveDelayMilliseconds = 3000;

const juce::String setAsideSuffix { ".damaged" };

fs::path pathOf (const juce::File& file)
{
    return fs::path (file.getFullPathName().toStdString());
}

// The file's bytes, or why they cannot be read. Only a regular file is opened, and no more of it is
// read than a settings file can hold, so that a pipe, a device or a folder in its place can neither
// block nor flood the start.
struct Contents
{
    bool exists = false;
    juce::MemoryBlock bytes;
    juce::String problem;
};

Contents readContents (const juce::File& file)
{
    const auto path = pathOf (file);
    std::error_code error;

    if (fs::symlink_status (path, error).type() == fs::file_type::not_found)
        return {};

    const auto target = fs::status (path, error);

    if (target.type() == fs::file_type::not_found)
        return { true, {}, "it links to a file that does not exist" };

    if (error)
        return { true, {}, error.message() };

    if (fs::is_directory (target))
        return { true, {}, "it is a folder" };

    if (! fs::is_regular_file (target))
        return { true, {}, "it is not a regular file" };

    const auto tooLarge = "it is larger than " + juce::File::descriptionOfSizeInBytes (maxSettingsBytes);

    if (fs::file_size (path, error) > (std::uintmax_t) maxSettingsBytes)
        return { true, {}, tooLarge };

    juce::FileInputStream stream (file);
    Contents contents { true, {}, {} };

    if (stream.openedOk())
        stream.readIntoMemoryBlock (contents.bytes, maxSettingsBytes + 1);

    if (stream.getStatus().failed())
        contents.problem = stream.getStatus().getErrorMessage();
    else if ((juce::int64) contents.bytes.getSize() > maxSettingsBytes)
        contents.problem = tooLarge;

    return contents;
}

// The first free name beside the file: .damaged, then .damaged-2 and on. Nothing when the folder
// cannot be looked into.
std::optional<fs::path> freeSetAsidePath (const juce::File& file)
{
    for (int number = 1;; ++number)
    {
        const auto suffix = number == 1 ? setAsideSuffix : setAsideSuffix + "-" + juce::String (number);
        const auto candidate = pathOf (file.getSiblingFile (file.getFileName() + suffix));
        std::error_code error;

        if (fs::symlink_status (candidate, error).type() == fs::file_type::not_found)
            return candidate;

        if (error)
            return std::nullopt;
    }
}

// What each setting is part of, in the bar's words: a part whose setting is lost starts afresh.
struct Part
{
    const juce::String& setting;
    const char* words;
};

const Part parts[] = {
    { SettingNames::audioSetup, "devices" },
    { SettingNames::muteInput, "devices" },
    { SettingNames::sound, "sound" },
    { SettingNames::soundName, "sound name" },
    { SettingNames::soundChanged, "sound name" },
    { SettingNames::soundFile, "sound name" },
    { SettingNames::zoom, "zoom" },
};

juce::StringArray everySetting()
{
    juce::StringArray names;

    for (const auto& part : parts)
        names.add (part.setting);

    return names;
}

// "default devices", "default devices and sound", "default devices, sound and zoom".
juce::String lostPartsInWords (const juce::StringArray& lostSettings)
{
    juce::StringArray lost;

    for (const auto& part : parts)
        if (lostSettings.contains (part.setting))
            lost.addIfNotAlreadyThere (part.words);

    const auto last = lost[lost.size() - 1];
    lost.remove (lost.size() - 1);
    return "default " + (lost.isEmpty() ? last : lost.joinIntoString (", ") + " and " + last);
}
} // namespace

SettingsStore::SettingsStore (const juce::File& fileToUse) : file (fileToUse)
{
    read();
}

SettingsStore::~SettingsStore()
{
    stopTimer();
}

juce::File SettingsStore::defaultFile()
{
    juce::PropertiesFile::Options options;
    options.applicationName = "Brulk Bass";
    options.filenameSuffix = ".settings";
    options.folderName = "~/.config";
    options.osxLibrarySubFolder = "Application Support";
    return options.getDefaultFile();
}

void SettingsStore::read()
{
    const auto contents = readContents (file);

    if (! contents.exists)
    {
        needsWriting = true;
        return;
    }

    if (contents.problem.isNotEmpty())
        return setAside (contents.problem, everySetting());

    const auto reading = readSettings (static_cast<const char*> (contents.bytes.getData()), contents.bytes.getSize());

    if (reading.error.isNotEmpty())
        return setAside (reading.error, everySetting());

    properties.getAllProperties().addArray (reading.values);

    if (! reading.damaged.isEmpty())
        setAside ("damaged values: " + reading.damaged.joinIntoString (", "), reading.damaged);
}

void SettingsStore::setAside (const juce::String& problem, const juce::StringArray& lostSettings)
{
    damage = Damage { problem, lostSettings, std::nullopt };

    if (const auto newPath = freeSetAsidePath (file))
    {
        std::error_code error;
        fs::rename (pathOf (file), *newPath, error);

        if (! error)
            damage->setAsideAs = juce::File (juce::String (newPath->string()));
    }

    needsWriting = damage->setAsideAs.has_value();
}

juce::String SettingsStore::notice() const
{
    if (! damage.has_value())
        return {};

    const auto lost = lostPartsInWords (damage->lostSettings);

    if (! damage->setAsideAs.has_value())
        return "The settings could not be read: " + lost + " (the file could not be moved aside)";

    return "The settings could not be read and were set aside as \"" + damage->setAsideAs->getFileName() + "\": " + lost;
}

juce::String SettingsStore::report() const
{
    if (! damage.has_value())
        return {};

    const auto start = "the settings in " + file.getFullPathName() + " could not be read (" + damage->problem + ")";

    if (! damage->setAsideAs.has_value())
        return start + " and could not be moved aside: they are left as they are, and nothing is saved";

    return start + ": they were moved to " + damage->setAsideAs->getFullPathName() + ", and fresh settings are saved in their place";
}

bool SettingsStore::saveIfNeeded()
{
    stopTimer();

    if (! needsWriting)
        return true;

    if (damage.has_value() && ! damage->setAsideAs.has_value())
        return false;

    if (! file.getParentDirectory().createDirectory())
        return false;

    needsWriting = ! writeFileSafely (file, writeSettings (properties.getAllProperties()));
    return ! needsWriting;
}

void SettingsStore::timerCallback()
{
    saveIfNeeded();
}

void SettingsStore::Values::propertyChanged()
{
    store.needsWriting = true;
    store.startTimer (saveDelayMilliseconds);
}
