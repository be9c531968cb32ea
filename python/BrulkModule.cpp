// The compiled part of the Python module: renders through the renderer's own job code, so that an
// array holds exactly the samples brulk-render writes into a 32-bit float file for the same job.
#include "CommandLine.h"
#include "FactoryPresets.h"
#include "ParameterSettings.h"
#include "RenderJob.h"
#include "UserError.h"

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <deque>
#include <mutex>

namespace py = pybind11;

namespace
{
// The memory of the arrays this process has rendered and let go, for the next renders to fill.
// Memory fresh from the system costs a page fault for every 4 kB touched; when the C library gives
// freed memory back at once (Dask's worker processes set MALLOC_TRIM_THRESHOLD_ so), that doubled
// the cost of a render. Holding on to it here makes a render cost the same wherever it runs.
class SampleBuffers
{
public:
    // A vector with room for the samples: the smallest held that has it, else a new one. Not one of
    // more than twice the room, since an array kept would keep all of it.
    std::vector<float> take (size_t numSamples)
    {
        const std::lock_guard<std::mutex> lock (mutex);
        auto best = held.end();

        for (auto i = held.begin(); i != held.end(); ++i)
            if (i->capacity() >= numSamples && i->capacity() / 2 <= numSamples
                && (best == held.end() || i->capacity() < best->capacity()))
                best = i;

        if (best == held.end())
            return {};

        auto buffer = std::move (*best);
        held.erase (best);
        heldBytes -= bytesOf (buffer);
        return buffer;
    }

    // Keeps the vector's memory for a later render, letting the oldest go beyond the bound.
    void giveBack (std::vector<float>&& buffer)
    {
        if (buffer.capacity() == 0)
            return;

        const std::lock_guard<std::mutex> lock (mutex);
        heldBytes += bytesOf (buffer);
        held.push_back (std::move (buffer));

        while (heldBytes > mostHeldBytes || held.size() > mostHeld)
        {
            heldBytes -= bytesOf (held.front());
            held.pop_front();
        }
    }

private:
    static size_t bytesOf (const std::vector<float>& buffer) { return buffer.capacity() * sizeof (float); }

    // Enough for a Dask worker's task of jobs and the one before it, whose arrays are on their way
    // to the client, at a few minutes of stereo audio.
    static constexpr size_t mostHeldBytes = size_t { 256 } << 20;
    // Each take looks through them all.
    static constexpr size_t mostHeld = 1024;

    std::mutex mutex;
    std::deque<std::vector<float>> held;
    size_t heldBytes = 0;
};

// Never destroyed: an array may outlive the module's static objects at the interpreter's exit.
SampleBuffers& sampleBuffers()
{
    static auto* buffers = new SampleBuffers();
    return *buffers;
}

// Options named as on the command line without the dashes, each with its text.
using OptionTexts = std::vector<std::pair<std::string, std::string>>;

RenderOptions optionsFrom (const std::optional<std::string>& midi, const OptionTexts& options)
{
    RenderOptions parsed;
    const auto workingFolder = juce::File::getCurrentWorkingDirectory();

    if (midi)
        parsed.job.midiFile = workingFolder.getChildFile (juce::String::fromUTF8 (midi->c_str()));

    for (const auto& [name, text] : options)
    {
        const auto optionName = juce::String::fromUTF8 (name.c_str());

        if (! applyJobOption (parsed, optionName, juce::String::fromUTF8 (text.c_str()), workingFolder, optionName))
            throw std::invalid_argument ("not an option of a render: " + name);
    }

    if (parsed.job.midiFile.has_value() == ! parsed.job.notes.empty())
        throw UserError ("a render plays either a MIDI file (midi) or notes (notes)");

    return parsed;
}

// A warning about a job rendered, as Python's warnings tell it (and, if they are made errors, raise it).
void warnIfAny (const juce::String& warning)
{
    if (warning.isNotEmpty() && PyErr_WarnEx (PyExc_UserWarning, warning.toRawUTF8(), 2) != 0)
        throw py::error_already_set();
}

py::array_t<float> render (const std::optional<std::string>& midi, const OptionTexts& options)
{
    const auto job = optionsFrom (midi, options).job;
    auto samples = std::make_unique<std::vector<float>>();
    juce::String warning;

    {
        const py::gil_scoped_release released;
        *samples = renderJobInterleaved (job, [] (double) { return true; }, &warning,
                                         [] (size_t numSamples) { return sampleBuffers().take (numSamples); });
    }

    warnIfAny (warning);

    const auto numChannels = (py::ssize_t) job.render.numChannels;
    const auto numFrames = (py::ssize_t) samples->size() / numChannels;
    auto* data = samples->data();
    py::capsule owner (samples.release(), [] (void* p)
    {
        const std::unique_ptr<std::vector<float>> freed (static_cast<std::vector<float>*> (p));
        sampleBuffers().giveBack (std::move (*freed));
    });

    return py::array_t<float> ({ numFrames, numChannels }, data, owner);
}

double renderFile (const std::optional<std::string>& midi, const OptionTexts& options, const std::string& output)
{
    auto parsed = optionsFrom (midi, options);
    parsed.output = NamedFile (juce::File (juce::String::fromUTF8 (output.c_str())));
    chooseOutputFormat (parsed);

    juce::String warning;
    juce::int64 numFrames = 0;

    {
        const py::gil_scoped_release released;
        numFrames = renderJobToFile (parsed.job, *parsed.output, *parsed.outputFormat, parsed.bitsPerSample, [] (double) { return true; }, &warning);
    }

    warnIfAny (warning);
    return (double) numFrames / parsed.job.render.sampleRate;
}

py::list presets()
{
    py::list list;

    for (const auto& preset : factoryPresets())
        list.append (py::dict (py::arg ("name") = preset.name.toStdString(),
                               py::arg ("category") = preset.category.toStdString(),
                               py::arg ("description") = preset.description.toStdString()));

    return list;
}

py::object choicesOf (const juce::RangedAudioParameter& parameter)
{
    const auto names = parameterItemNames (parameter);

    if (names.isEmpty())
        return py::none();

    py::list list;

    for (const auto& name : names)
        list.append (name.toStdString());

    return std::move (list);
}

py::list parameters()
{
    BrulkBassAudioProcessor processor;
    py::list list;

    for (const auto* parameter : rangedParameters (processor))
    {
        const auto& range = parameter->getNormalisableRange();
        list.append (py::dict (py::arg ("id") = parameter->getParameterID().toStdString(),
                               py::arg ("name") = parameter->getName (1024).toStdString(),
                               py::arg ("min") = range.start,
                               py::arg ("max") = range.end,
                               py::arg ("default") = parameter->convertFrom0to1 (parameter->getDefaultValue()),
                               py::arg ("default_text") = valueText (*parameter, parameter->convertFrom0to1 (parameter->getDefaultValue())).toStdString(),
                               py::arg ("unit") = parameterUnit (*parameter).toStdString(),
                               py::arg ("choices") = choicesOf (*parameter)));
    }

    return list;
}

py::dict defaults()
{
    const RenderSettings settings;
    return py::dict (py::arg ("rate") = settings.sampleRate, py::arg ("block") = settings.blockSize,
                     py::arg ("channels") = settings.numChannels, py::arg ("tail") = settings.maxTailSeconds);
}
} // namespace

PYBIND11_MODULE (_brulk, module)
{
    module.doc() = "The compiled part of brulk; use the functions of the brulk package.";

    // Every mistake is told with the renderer's own message.
    py::register_exception_translator ([] (std::exception_ptr error)
    {
        try
        {
            if (error)
                std::rethrow_exception (error);
        }
        catch (const MissingFileError& e)
        {
            PyErr_SetString (PyExc_FileNotFoundError, e.what());
        }
        catch (const UserError& e)
        {
            PyErr_SetString (PyExc_ValueError, e.what());
        }
    });

    module.def ("render", &render, py::arg ("midi"), py::arg ("options"),
                "Renders a MIDI file (or, with None, the notes among the options) into a float32 array, frames by channels.");
    module.def ("render_file", &renderFile, py::arg ("midi"), py::arg ("options"), py::arg ("output"),
                "Renders into a sound file, in the format its extension names, as brulk-render does; returns its length in seconds.");
    module.def ("presets", &presets, "The factory presets: name, category and description.");
    module.def ("parameters", &parameters, "The instrument's parameters.");
    module.def ("defaults", &defaults, "The render settings a render uses unless told otherwise.");
}
