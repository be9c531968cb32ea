/*
 * Turns the program's arguments into CommandLineOptions through a table of options, each with a
 * function that sets its field, and writes the help text from the same table. readCommandLine
 * walks the arguments in order. Each one must be a known "--" name, and valueFor takes its value
 * from after "=" or from the next argument, moving the index past it. The first mistake stops the
 * walk as a UserError and becomes the options' one-line error; fields set before it stay as they
 * are. soundProblem then checks the sound asked for by doing what starting with it would do.
 */
#include "CommandLine.h"

#include "FactoryPresets.h"
#include "PatchFile.h"
#include "UserError.h"
#include "UserPatches.h"

#include <algorithm>

namespace
{
const juce::String command { "brulk-bass" };

// What each option's function works on: the options being filled, and the folder a relative
// --patch path is taken from.
struct Context
{
    CommandLineOptions& options;
    const juce::File& workingFolder;
};

// A preset and a patch each set the whole sound: one of them, once.
void chooseSound (CommandLineOptions& options, const juce::String& asked)
{
    // Runs before the new option sets its field, so a second --preset or --patch, even a repeat of
    // the same kind, throws with the first one named before the new one.
    if (options.preset.has_value() || options.patch.has_value())
    {
        const auto first = options.preset.has_value() ? "--preset '" + *options.preset + "'"
                                                      : "--patch '" + options.patch->getFullPathName() + "'";
        throw UserError ("one sound at a time: got " + first + " and " + asked);
    }
}

struct Option
{
    const char* name;
    const char* valueName;   // nullptr for a switch
    void (*apply) (Context&, const juce::String& value);
    const char* help;
};

// The order here is the order of the help text's lines. A name is matched whole and in its case,
// so --Preset is unknown.
const Option options[] = {
    { "--preset", "NAME",
      [] (Context& c, const juce::String& name) { chooseSound (c.options, "--preset '" + name + "'"); c.options.preset = name; },
      "starts with a factory preset, named in any case" },
    { "--patch", "FILE",
      [] (Context& c, const juce::String& path)
      {
          // getChildFile keeps an absolute path as it is and takes a relative one from the working
          // folder.
          const auto file = c.workingFolder.getChildFile (path);
          chooseSound (c.options, "--patch '" + file.getFullPathName() + "'");
          c.options.patch = file;
      },
      "starts with a patch file: one Save... wrote (.xml), or a VST3 preset" },
    { "--list-presets", nullptr, [] (Context& c, const juce::String&) { c.options.listPresets = true; },
      "lists the factory presets with their categories and descriptions" },
    { "--verbose", nullptr, [] (Context& c, const juce::String&) { c.options.verbose = true; },
      "also shows what the JACK library prints while it looks for a server" },
    { "--help", nullptr, [] (Context& c, const juce::String&) { c.options.help = true; }, "shows this text" },
    { "--version", nullptr, [] (Context& c, const juce::String&) { c.options.version = true; }, "shows the version" },
};

const Option* findOption (const juce::String& name)
{
    const auto* found = std::find_if (std::begin (options), std::end (options), [&] (const Option& o) { return name == o.name; });
    return found != std::end (options) ? found : nullptr;
}

juce::String usage (const Option& option)
{
    return option.valueName != nullptr ? juce::String (option.name) + " " + option.valueName : juce::String (option.name);
}

// The value an option is given: after "=" in its own argument (--preset=Wobble), or as the next
// argument (--preset Wobble); a switch is given none.
juce::String valueFor (const Option& option, const juce::StringArray& arguments, int& index)
{
    const auto& argument = arguments[index];
    const auto attached = argument.containsChar ('=');

    if (option.valueName == nullptr && attached)
        throw UserError (juce::String (option.name) + " takes no value");

    // A switch reaching here has no "=", so it gets an empty value. An attached value is
    // everything after the first "=": --patch=a=b.xml gives "a=b.xml", and --preset= gives an
    // empty name.
    if (option.valueName == nullptr || attached)
        return argument.fromFirstOccurrenceOf ("=", false, false);

    // Moves the index onto the value so the loop in parse skips it: for --preset Wobble at 0, the
    // index becomes 1 and the next argument read is at 2.
    if (++index == arguments.size())
        throw UserError (juce::String (option.name) + " needs a value: " + usage (option));

    return arguments[index];
}

void parse (Context& context, const juce::StringArray& arguments)
{
    for (int i = 0; i < arguments.size(); ++i)
    {
        const auto& argument = arguments[i];
        // A bare value, or an argument whose part before "=" names no option, is unknown. Only the
        // part before "=" is looked up, so --preset=Wobble finds --preset.
        const auto* option = argument.startsWith ("--") ? findOption (argument.upToFirstOccurrenceOf ("=", false, false)) : nullptr;

        if (option == nullptr)
            throw UserError ("unknown argument '" + argument + "' (" + command + " --help lists the options)");

        // valueFor may advance i past the value it took, before the option applies it.
        option->apply (context, valueFor (*option, arguments, i));
    }
}
} // namespace

CommandLineOptions readCommandLine (const juce::StringArray& arguments, const juce::File& workingFolder)
{
    CommandLineOptions parsed;
    Context context { parsed, workingFolder };

    try
    {
        parse (context, arguments);
    }
    catch (const UserError& error)
    {
        // Only the first mistake is kept. main checks error before it reads any other field.
        parsed.error = command + ": " + messageOf (error);
    }

    return parsed;
}

juce::String soundProblem (const CommandLineOptions& options)
{
    try
    {
        // Called only for the UserError it throws on an unknown name; its result is not used.
        if (options.preset.has_value())
            findFactoryPreset (*options.preset);

        // Read as the application will read it, by an instrument of its own.
        if (options.patch.has_value())
        {
            // Declared before the processor so that it is destroyed after it, as the block ends in
            // reverse order.
            const juce::ScopedJuceInitialiser_GUI framework;
            BrulkBassAudioProcessor processor;
            loadPatch (processor, *options.patch);
        }
    }
    catch (const UserError& error)
    {
        return command + ": " + messageOf (error);
    }

    return {};
}

juce::String helpText()
{
    juce::String text;
    text << "Usage: " << command << " [--preset NAME | --patch FILE] [--verbose]\n"
         << "       " << command << " --list-presets | --help | --version\n\n"
         << "Plays the " JucePlugin_Name " synthesizer in a window of its own, from the computer's MIDI inputs,\n"
         << "its keyboard and the keys under the instrument, through its audio output. The devices, the\n"
         << "sound and the zoom are remembered between runs; your own patches are kept in\n"
         << userPatchesFolder().getFullPathName() << ".\n\n"
         << "Options:\n";

    for (const auto& option : options)
        text << "  " << usage (option).paddedRight (' ', 18) << option.help << "\n";

    return text;
}

juce::String versionText()
{
    return JucePlugin_Name " " JucePlugin_VersionString;
}

juce::String presetsText()
{
    // The last newline ends the last preset's line, as the join ends each line before it.
    return describeFactoryPresets().joinIntoString ("\n") + "\n";
}
