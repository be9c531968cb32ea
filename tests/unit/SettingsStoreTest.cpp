/*
 * Tests SettingsStore, which loads a settings file when constructed and writes it on saveIfNeeded,
 * each test in its own temporary folder. An intact file is left untouched until a value changes. A
 * damaged or unreadable entry is moved aside with a .damaged suffix, numbered when that name is
 * taken, and any intact values are carried over. notice() gives a message for the player and
 * report() a log-style one. Results are checked with readSettings and by listing the folder and
 * checking the kinds of its entries.
 */
#include "Watchdog.h"
#include "standalone/SettingsDocument.h"
#include "standalone/SettingsStore.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sys/stat.h>

namespace
{
namespace fs = std::filesystem;

// A folder of its own for the settings file, removed afterwards.
class SettingsFolder : public ::testing::Test
{
protected:
    // ASSERT ends the test at once if the folder cannot be made.
    void SetUp() override { ASSERT_TRUE (folder.createDirectory()); }
    void TearDown() override { fs::remove_all (path (folder)); }

    static fs::path path (const juce::File& f) { return fs::path (f.getFullPathName().toStdString()); }

    static SettingsReading readBack (const juce::File& f)
    {
        juce::MemoryBlock bytes;
        EXPECT_TRUE (f.loadFileAsData (bytes));
        // The raw bytes and their size go to the reader, as the store's own file would.
        return readSettings (static_cast<const char*> (bytes.getData()), bytes.getSize());
    }

    juce::StringArray namesInFolder() const
    {
        juce::StringArray names;
        for (const auto& entry : fs::directory_iterator (path (folder)))
            names.add (entry.path().filename().string());
        // The names are sorted, case-sensitively, so the result does not depend on directory
        // order.
        names.sort (false);
        return names;
    }

    // Of its own: each test runs beside the others in a process of its own.
    const juce::File folder { juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("settings-" + juce::Uuid().toString()) };
    const juce::File file { folder.getChildFile ("Brulk Bass.settings") };
    // The name a first damaged file is moved to.
    const juce::File setAside { folder.getChildFile ("Brulk Bass.settings.damaged") };
};

const juce::String intactSetup { R"(<DEVICESETUP deviceType="ALSA" audioOutputDeviceName="Kept"/>)" };
// A small state block in the stored base64 form, built from fixed bytes so no processor is needed.
const juce::String intactSound { juce::MemoryBlock ("VC2!\x0e\0\0\0<PARAMETERS/>\0", 23).toBase64Encoding() };
} // namespace

TEST_F (SettingsFolder, KeepsAnIntactFileAndWritesItOnlyOnceChanged)
{
    juce::StringPairArray values (false);
    values.set (SettingNames::audioSetup, intactSetup);
    values.set (SettingNames::sound, intactSound);
    ASSERT_TRUE (file.replaceWithText (writeSettings (values), false, false, nullptr));
    const juce::Time past (2001, 0, 1, 0, 0);
    // Backdating the file shows whether a later save rewrote it.
    ASSERT_TRUE (file.setLastModificationTime (past));

    SettingsStore store (file);
    EXPECT_EQ (store.notice(), "");
    EXPECT_EQ (store.report(), "");
    EXPECT_EQ (store.values().getAllProperties(), values);

    // Nothing has changed, so the save reports success without touching the file, and its time
    // stays at the backdated value.
    EXPECT_TRUE (store.saveIfNeeded());
    EXPECT_EQ (file.getLastModificationTime(), past);

    // Changing a value is what makes the next save write the file.
    store.values().setValue (SettingNames::muteInput, false);
    EXPECT_TRUE (store.saveIfNeeded());
    // false is stored as "0", and the untouched sound is written back unchanged.
    EXPECT_EQ (readBack (file).values[SettingNames::muteInput], "0");
    EXPECT_EQ (readBack (file).values[SettingNames::sound], intactSound);
    // No temporary or backup file is left beside the settings.
    EXPECT_EQ (namesInFolder(), juce::StringArray (file.getFileName()));
}

TEST_F (SettingsFolder, MovesADamagedFileAsideUnderANameNotYetTakenAndStartsAfresh)
{
    // Taking the first aside name forces the store to choose ".damaged-2".
    ASSERT_TRUE (setAside.replaceWithText ("an earlier one"));
    ASSERT_TRUE (file.replaceWithText ("<PROPERTIES><?x ?>text</PROPERTIES>"));

    SettingsStore store (file);
    EXPECT_EQ (store.values().getAllProperties().size(), 0);
    EXPECT_EQ (store.notice(), "The settings could not be read and were set aside as \"Brulk Bass.settings.damaged-2\": "
                               "default devices, sound, sound name and zoom");
    EXPECT_EQ (store.report(), "the settings in " + file.getFullPathName() + " could not be read (line 1: a processing instruction): "
                               "they were moved to " + file.getFullPathName() + ".damaged-2, and fresh settings are saved in their place");
    EXPECT_EQ (setAside.loadFileAsString(), "an earlier one");
    EXPECT_EQ (folder.getChildFile ("Brulk Bass.settings.damaged-2").loadFileAsString(), "<PROPERTIES><?x ?>text</PROPERTIES>");

    // The fresh, empty settings are written in place of the moved file.
    EXPECT_TRUE (store.saveIfNeeded());
    const auto fresh = readBack (file);
    EXPECT_EQ (fresh.error, "");
    EXPECT_EQ (fresh.values.size(), 0);
}

TEST_F (SettingsFolder, KeepsTheIntactPartOfADamagedFile)
{
    juce::StringPairArray values (false);
    // The lowest int as a buffer size is damage; the sound beside it is intact.
    values.set (SettingNames::audioSetup, R"(<DEVICESETUP audioDeviceBufferSize="-2147483648"/>)");
    values.set (SettingNames::sound, intactSound);
    ASSERT_TRUE (file.replaceWithText (writeSettings (values), false, false, nullptr));

    SettingsStore store (file);
    // The notice lists only what was lost, here just the device set-up.
    EXPECT_EQ (store.notice(), "The settings could not be read and were set aside as \"Brulk Bass.settings.damaged\": default devices");
    EXPECT_TRUE (setAside.existsAsFile());

    EXPECT_TRUE (store.saveIfNeeded());
    const auto fresh = readBack (file);
    // After the save only the intact sound remains.
    EXPECT_EQ (fresh.values.getAllKeys(), juce::StringArray (SettingNames::sound));
    EXPECT_EQ (fresh.values[SettingNames::sound], intactSound);
}

// Only a regular file is read, and only so far: none of these may block, flood or crash the start.
TEST_F (SettingsFolder, MovesAsideWhatIsNoSettingsFileItCanRead)
{
    const auto settings = path (file);
    struct Case { const char* what; std::function<void()> make; };
    const Case cases[] = {
        { "a folder", [&] { fs::create_directory (settings); } },
        { "a pipe", [&] { ASSERT_EQ (mkfifo (settings.c_str(), 0600), 0); } },
        { "a link to itself", [&] { fs::create_symlink (settings, settings); } },
        { "a link to nothing", [&] { fs::create_symlink (settings.string() + ".missing", settings); } },
        { "a link to an endless device", [&] { fs::create_symlink ("/dev/zero", settings); } },
        { "a file beyond 256 kB", [&] { juce::FileOutputStream (file).writeText ("<PROPERTIES>", false, false, nullptr);
                                         // The file is padded with zero bytes to 256 * 1024 + 1 =
                                         // 262145 bytes, one past 256 kB.
                                         fs::resize_file (settings, 256 * 1024 + 1); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        c.make();
        // symlink_status gives the kind of the entry itself, not its target, so the check below
        // confirms the link or pipe itself was moved.
        const auto kind = fs::symlink_status (settings).type();

        {
            // Each store lives inside this scope with a ten-second limit, under the case's name.
            const Watchdog watchdog (c.what, std::chrono::seconds (10));
            SettingsStore store (file);
            EXPECT_EQ (store.values().getAllProperties().size(), 0);
            EXPECT_TRUE (store.notice().startsWith ("The settings could not be read and were set aside"));
            EXPECT_TRUE (store.saveIfNeeded());
        }

        EXPECT_EQ (fs::symlink_status (path (setAside)).type(), kind);
        // A regular file is saved where the unreadable entry was, and it reads back without error.
        EXPECT_TRUE (fs::is_regular_file (fs::symlink_status (settings)));
        EXPECT_EQ (readBack (file).error, "");
        // Both entries are removed so the next case again moves to the plain .damaged name.
        fs::remove_all (settings);
        fs::remove_all (path (setAside));
    }
}
