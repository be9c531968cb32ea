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

namespace py = pybind11;

namespace
{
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
        *samples = renderJobInterleaved (job, [] (double) { return true; }, &warning);
    }

    warnIfAny (warning);

    const auto numChannels = (py::ssize_t) job.render.numChannels;
    const auto numFrames = (py::ssize_t) samples->size() / numChannels;
    auto* data = samples->data();
    py::capsule owner (samples.release(), [] (void* p) { delete static_cast<std::vector<float>*> (p); });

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
