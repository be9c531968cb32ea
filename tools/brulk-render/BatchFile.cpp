/*
 * Reads a batch file of JSON lines, one render job per non-blank line, into BatchJob records. Each
 * line starts from the default options, and its keys are dispatched in order through a
 * name-to-handler table to the shared job option parser. The output path is checked to stay inside
 * the output folder. An error in one line is stored in that job instead of stopping the batch.
 * Once every line is read, a last pass marks any job whose output another job also writes, or that
 * a job reads, including the batch file itself.
 */
#include "BatchFile.h"

#include "InputFile.h"
#include "JsonLine.h"
#include "NearestNames.h"
#include "UserError.h"

#include <filesystem>
#include <map>

namespace
{
// State shared by the key handlers of one line: the options being filled in and the folders
// against which names are resolved. The output name is held back until every key is read, so the
// default can be derived from the line number.
struct LineContext
{
    RenderOptions& options;
    const juce::File& inputFolder;
    const juce::File& outFolder;
    std::optional<juce::String> outputName;
};

using Kind = JsonValue::Kind;

// Gives messages such as "rate takes a number, got a string".
void requireKind (const juce::String& key, const JsonValue& value, std::initializer_list<Kind> kinds, const juce::String& expected)
{
    if (std::find (kinds.begin(), kinds.end(), value.kind) == kinds.end())
        throw UserError (key + " takes " + expected + ", got " + value.kindName());
}

// A number, a string or true/false as a setting's text.
juce::String settingText (const juce::String& key, const JsonValue& value)
{
    requireKind (key, value, { Kind::number, Kind::string, Kind::boolean }, "a number, a string, true or false");
    // JSON true becomes "on" and false becomes "off"; numbers and strings pass their text
    // unchanged.
    return value.kind == Kind::boolean ? (value.text == "true" ? "on" : "off") : value.text;
}

// One or a list of them.
std::vector<const JsonValue*> oneOrMore (const JsonValue& value)
{
    // The pointers point into the given value, so they are valid only while that value lives.
    std::vector<const JsonValue*> values;

    if (value.kind != Kind::array)
        values.push_back (&value);
    else
        for (const auto& item : value.items)
            values.push_back (&item);

    return values;
}

void applyOption (LineContext& c, const juce::String& key, const juce::String& text, const juce::String& shownName)
{
    applyJobOption (c.options, key, text, c.inputFolder, shownName);
}

struct Key
{
    const char* name;
    std::function<void (LineContext&, const JsonValue&)> read;
};

const std::vector<Key>& keyTable()
{
    // Makes the handler for keys that take a plain number. The captured name is a string literal,
    // so it outlives the static table.
    static const auto numberOption = [] (const char* name)
    {
        return Key { name, [name] (LineContext& c, const JsonValue& v) {
            requireKind (name, v, { Kind::number }, "a number");
            applyOption (c, name, v.text, name); } };
    };

    static const std::vector<Key> table {
        { "midi", [] (LineContext& c, const JsonValue& v) {
              requireKind ("midi", v, { Kind::string }, "a file name");
              // A relative name is resolved against the batch file's folder, not the working
              // directory.
              c.options.job.midiFile = c.inputFolder.getChildFile (v.text); } },
        { "notes", [] (LineContext& c, const JsonValue& v) {
              requireKind ("notes", v, { Kind::array }, "a list of notes");

              if (v.items.empty())
                  throw UserError ("notes lists no note; a note is [start, length, key] or [start, length, key, velocity]");

              for (const auto& note : v.items)
              {
                  requireKind ("a note", note, { Kind::array }, "[start, length, key] or [start, length, key, velocity]");
                  juce::StringArray fields;

                  for (const auto& field : note.items)
                  {
                      requireKind ("a note", field, { Kind::number }, "numbers");
                      fields.add (field.text);
                  }

                  // A note's fields are joined with commas, so [0, 480, 60] reaches the option
                  // parser as "0,480,60"; the field count is checked there, not here.
                  applyOption (c, "note", fields.joinIntoString (","), "a note");
              } } },
        { "preset", [] (LineContext& c, const JsonValue& v) {
              requireKind ("preset", v, { Kind::string }, "a preset's name");
              applyOption (c, "preset", v.text, "preset"); } },
        { "patch", [] (LineContext& c, const JsonValue& v) {
              for (const auto* patch : oneOrMore (v))
              {
                  requireKind ("patch", *patch, { Kind::string }, "a file name or a list of them");
                  applyOption (c, "patch", patch->text, "patch");
              } } },
        { "set", [] (LineContext& c, const JsonValue& v) {
              requireKind ("set", v, { Kind::object }, "an object of parameter values");

              // Each member becomes an "id=text" setting, e.g. {"cutoff": 0.5} gives "cutoff=0.5".
              for (const auto& [id, value] : v.members)
                  applyOption (c, "set", id + "=" + settingText (id, value), "set"); } },
        { "format", [] (LineContext& c, const JsonValue& v) {
              requireKind ("format", v, { Kind::string, Kind::number }, "16, 24 or \"32f\"");
              applyOption (c, "format", v.text, "format"); } },
        numberOption ("rate"),
        numberOption ("block"),
        numberOption ("channels"),
        numberOption ("tail"),
        { "output", [] (LineContext& c, const JsonValue& v) {
              requireKind ("output", v, { Kind::string }, "a file name");
              c.outputName = v.text; } },
    };
    return table;
}

void readMember (LineContext& c, const juce::String& key, const JsonValue& value)
{
    // The names are gathered as the loop goes, so they are complete only when no key matched,
    // which is the only case that uses them.
    juce::StringArray names;

    for (const auto& entry : keyTable())
    {
        if (key == entry.name)
            return entry.read (c, value);

        names.add (entry.name);
    }

    const auto close = closeName (key, names);
    // A close misspelling is offered as a suggestion; failing that, every valid key is listed.
    throw UserError ("unknown key '" + key + "'" + (close.isNotEmpty() ? " (did you mean '" + close + "'?)" : " (keys: " + names.joinIntoString (", ") + ")"));
}

bool isInside (const std::filesystem::path& path, const std::filesystem::path& folder)
{
    const auto relative = path.lexically_relative (folder);
    // Outside means no relative path could be formed (an empty result) or the path climbs out
    // first: "/out/a/b" against "/out" gives "a/b", while "/etc/x" gives "../etc/x".
    return ! relative.empty() && *relative.begin() != "..";
}

// An output name is a relative path inside the output folder, through no ".." and no link that
// leads out of it.
NamedFile outputIn (const juce::File& outFolder, const juce::String& name)
{
    // The lambda always throws, so each check that calls it ends the function.
    const auto refuse = [&] (const juce::String& why) { throw UserError ("output '" + name + "' " + why); };
    const std::filesystem::path path (name.toStdString());

    if (name.isEmpty() || path.is_absolute())
        refuse ("is not a name inside the output folder");

    for (const auto& part : path)
        if (part == ".." || part == ".")
            refuse ("has a '" + juce::String (part.string()) + "' in it; outputs stay inside the output folder");

    const NamedFile output (outFolder.getChildFile (name));

    // The lexical checks above cannot see symbolic links, so both paths are compared once
    // resolved, which catches a link inside the folder that points elsewhere.
    if (! isInside (output.resolvedPath(), NamedFile (outFolder).resolvedPath()))
        refuse ("leads outside the output folder through a link");

    return output;
}

// The output folder and any of its parents that are missing, as mkdir -p makes them.
void makeFolder (const juce::File& folder)
{
    namespace fs = std::filesystem;
    const fs::path path (folder.getFullPathName().toStdString());
    std::error_code error;

    // create_directories returns false when the folder already exists, so the is_directory check
    // accepts an existing folder.
    if (fs::create_directories (path, error) || fs::is_directory (path))
        return;

    // What stands in the way: the nearest of the folder and its parents that exists and is no folder.
    for (auto part = path; ! part.empty() && part != part.parent_path(); part = part.parent_path())
        if (fs::exists (part) && ! fs::is_directory (part))
            throw UserError ("cannot make output folder " + quoted (folder) + ": " + quoted (juce::File (part.string())) + " is a file, not a folder");

    // Reached when nothing in the path is a plain file, e.g. for a permissions failure; the
    // system's own message is passed on.
    throw UserError ("cannot make output folder " + quoted (folder) + ": " + juce::String (error.message()));
}

RenderOptions readLine (std::string_view line, int lineNumber, const juce::File& inputFolder, const juce::File& outFolder,
                        const RenderOptions& defaults)
{
    const auto object = parseJsonLine (line);

    if (object.kind != Kind::object)
        throw UserError ("a job is a JSON object, got " + object.kindName());

    // Each job works on its own copy, so options set on one line never leak into the next.
    auto options = defaults;
    LineContext context { options, inputFolder, outFolder, {} };

    for (const auto& [key, value] : object.members)
        readMember (context, key, value);

    const auto& job = options.job;

    if (job.midiFile && ! job.notes.empty())
        throw UserError ("a job plays a MIDI file (\"midi\") or notes (\"notes\"), not both");

    if (! job.midiFile && job.notes.empty())
        throw UserError ("a job needs something to play: a MIDI file (\"midi\") or notes (\"notes\")");

    options.output = outputIn (outFolder, context.outputName.value_or ("job-" + juce::String (lineNumber) + ".wav"));
    // Runs only once the output file is known.
    chooseOutputFormat (options);
    return options;
}

// Every job's output is its own, and no file any job reads.
void checkOutputsAreDistinct (std::vector<BatchJob>& jobs, const juce::File& batchFile)
{
    // The batch file is entered first, so a job that would overwrite it is refused.
    std::map<std::filesystem::path, juce::String> read { { NamedFile (batchFile).resolvedPath(), "the batch file" } };
    std::map<std::filesystem::path, int> written;

    // Every job's inputs are collected before any output is checked, so a line cannot write a file
    // that a later line reads.
    for (const auto& job : jobs)
    {
        // Jobs that already failed take no part in either pass.
        if (job.error.isNotEmpty())
            continue;

        const auto& inputs = job.options.job;
        const auto what = "read by line " + juce::String (job.line);

        if (inputs.midiFile)
            read.emplace (NamedFile (*inputs.midiFile).resolvedPath(), what);

        for (const auto& patch : inputs.patches)
            read.emplace (NamedFile (patch).resolvedPath(), what);
    }

    for (auto& job : jobs)
    {
        if (job.error.isNotEmpty())
            continue;

        const auto& output = *job.options.output;
        const auto path = output.resolvedPath();

        if (const auto input = read.find (path); input != read.end())
            job.error = "cannot write " + output.describe() + ": it is " + input->second;
        else if (const auto [first, isNew] = written.emplace (path, job.line); ! isNew)
            job.error = "cannot write " + output.describe() + ": line " + juce::String (first->second) + " writes it";
    }
}
} // namespace

std::vector<BatchJob> readBatchFile (const juce::File& batchFile, const juce::File& outFolder, const RenderOptions& defaults)
{
    const auto data = readInputFile (batchFile, largestBatchFileBytes, "batch file " + quoted (batchFile));

    // Files larger than the limit are refused as a whole, and the message gives the limit in
    // megabytes.
    if ((juce::int64) data.getSize() > largestBatchFileBytes)
        throw UserError ("cannot read batch file " + quoted (batchFile) + ": it is larger than "
                         + juce::String (largestBatchFileBytes / (1024 * 1024)) + " MB; split it into several");

    // The folder is made before any line is parsed, even if every line later fails.
    makeFolder (outFolder);

    std::string_view text (static_cast<const char*> (data.getData()), data.getSize());

    // Some editors begin a UTF-8 file with a byte order mark; it is no part of the first job.
    if (constexpr std::string_view byteOrderMark ("\xef\xbb\xbf"); text.substr (0, byteOrderMark.size()) == byteOrderMark)
        text.remove_prefix (byteOrderMark.size());
    std::vector<BatchJob> jobs;
    int lineNumber = 0;

    for (size_t start = 0; start < text.size();)
    {
        // Without a final newline, find returns npos, and min turns it into the text's end, so the
        // last line is still read; start then passes the end and the loop stops.
        const auto end = std::min (text.find ('\n', start), text.size());
        const auto line = text.substr (start, end - start);
        start = end + 1;
        // Blank lines are counted too, so reported line numbers match the ones shown in an editor.
        ++lineNumber;

        // Lines holding only spaces, tabs or carriage returns are skipped; a carriage return
        // ending a CRLF line stays in the text passed to the parser.
        if (line.find_first_not_of (" \t\r") == std::string_view::npos)
            continue;

        BatchJob job { lineNumber, defaults, {} };

        try
        {
            // The length is checked before parsing, so an overlong line fails alone and the rest
            // of the batch goes on.
            if (line.size() > longestBatchLineBytes)
                throw UserError ("the line is longer than " + juce::String ((juce::int64) longestBatchLineBytes / 1024) + " kB");

            job.options = readLine (line, lineNumber, batchFile.getParentDirectory(), outFolder, defaults);
        }
        catch (const UserError& error)
        {
            // Only UserError is caught here; any other exception ends the whole read.
            job.error = messageOf (error);
        }

        jobs.push_back (std::move (job));
    }

    checkOutputsAreDistinct (jobs, batchFile);
    return jobs;
}
