/*
 * Draws a picture of a render on a 1200×720 RGB image: a waveform panel above a
 * logarithmic-frequency spectrogram, with one time axis in seconds. appendMonoMix builds the mono
 * samples it takes, one per frame. drawRenderPlot first paints the background, title, waveform and
 * amplitude labels through one Graphics, and closes it. drawSpectrogram then writes pixels
 * directly. A second Graphics draws the grid, axis labels and captions over both panels.
 * plotLayout and spectrogramRowOf work out the same geometry for the drawing code and for any
 * caller that places marks on the picture.
 */
#include "RenderPlot.h"

#include "NumberText.h"

#include <juce_dsp/juce_dsp.h>

namespace
{
constexpr int imageWidth = 1200, imageHeight = 720;
constexpr int marginLeft = 64, marginRight = 20, marginTop = 34, marginBottom = 44, panelGap = 14;
constexpr int waveformHeight = 180;

// 2^12 = 4096 samples per FFT frame, so bins lie about 11.7 Hz apart at 48 kHz.
constexpr int fftOrder = 12;
constexpr float lowestFrequency = 20.0f, highestFrequency = 20000.0f;
// This level maps to position 0 of the colour scale, and it is the lowest level rowLevel returns.
constexpr float floorDecibels = -100.0f;

const juce::Colour backgroundColour { 0xff101216 };
const juce::Colour panelColour { 0xff181b21 };
const juce::Colour gridColour { 0x40ffffff };
const juce::Colour textColour { 0xffc8ccd4 };
const juce::Colour waveformColour { 0xffff8c2a };

// The samples that fall under one pixel column.
juce::Range<juce::int64> columnSamples (int column, int columns, juce::int64 numSamples)
{
    // For example, 1000 samples over 300 columns give column 0 [0, 3) and column 299 [996, 1000).
    // With fewer samples than columns, the jmax gives each column at least one sample, so a sample
    // repeats across columns.
    const auto start = numSamples * column / columns;
    return { start, juce::jmax (start + 1, numSamples * (column + 1) / columns) };
}

void drawWaveform (juce::Graphics& g, juce::Rectangle<int> panel, const std::vector<float>& mix)
{
    const auto centre = (float) panel.getCentreY();
    const auto halfHeight = (float) panel.getHeight() * 0.5f;
    const auto numSamples = (juce::int64) mix.size();

    g.setColour (gridColour);
    g.drawHorizontalLine (panel.getCentreY(), (float) panel.getX(), (float) panel.getRight());

    // An empty mix leaves just the centre line, and columnSamples is never asked for samples that
    // do not exist.
    if (numSamples == 0)
        return;

    g.setColour (waveformColour);

    for (int column = 0; column < panel.getWidth(); ++column)
    {
        const auto range = columnSamples (column, panel.getWidth(), numSamples);
        // The starting values are inverted, so the first sample sets both ends.
        auto low = 1.0f, high = -1.0f;

        for (auto i = range.getStart(); i < range.getEnd(); ++i)
        {
            low = juce::jmin (low, mix[(size_t) i]);
            high = juce::jmax (high, mix[(size_t) i]);
        }

        const auto top = centre - juce::jlimit (-1.0f, 1.0f, high) * halfHeight;
        const auto bottom = centre - juce::jlimit (-1.0f, 1.0f, low) * halfHeight;
        // Each column is at least one pixel tall, so silence still shows as a line.
        g.drawVerticalLine (panel.getX() + column, top, juce::jmax (bottom, top + 1.0f));
    }
}

// Level of the spectrum at the pixel row between two frequencies, in decibels relative to a
// full-scale sine.
float rowLevel (const std::vector<float>& magnitudes, float lowBin, float highBin)
{
    const auto lastBin = (int) magnitudes.size() - 1;
    float magnitude;

    // A row narrower than one bin is interpolated at its midpoint. Low 2.3 and high 2.9 read 0.6
    // of the way from bin 2 to bin 3. A wider row takes the loudest bin between the rounded
    // bounds.
    if (highBin - lowBin < 1.0f)
    {
        const auto position = juce::jlimit (0.0f, (float) lastBin, 0.5f * (lowBin + highBin));
        const auto below = (int) position;
        const auto above = juce::jmin (below + 1, lastBin);
        magnitude = juce::jmap (position - (float) below, magnitudes[(size_t) below], magnitudes[(size_t) above]);
    }
    else
    {
        magnitude = 0.0f;

        for (auto bin = juce::roundToInt (lowBin); bin <= juce::jmin (juce::roundToInt (highBin), lastBin); ++bin)
            magnitude = juce::jmax (magnitude, magnitudes[(size_t) bin]);
    }

    // A full-scale sine reads 0 dB. Silence reads floorDecibels rather than minus infinity.
    return juce::Decibels::gainToDecibels (magnitude, floorDecibels);
}

juce::ColourGradient heatScale()
{
    juce::ColourGradient scale (juce::Colour (0xff000004), 0.0f, 0.0f, juce::Colour (0xfffcffa4), 1.0f, 0.0f, false);
    scale.addColour (0.25, juce::Colour (0xff3b0f70));
    scale.addColour (0.5, juce::Colour (0xff8c2981));
    scale.addColour (0.75, juce::Colour (0xfff1605d));
    scale.addColour (0.9, juce::Colour (0xfffeb078));
    return scale;
}

float topFrequency (double sampleRate)
{
    // Capped at the Nyquist frequency: at 32 kHz the axis tops out at 16 kHz.
    return juce::jmin (highestFrequency, (float) sampleRate * 0.5f);
}

float frequencyAtRow (float rowFromBottom, int panelHeight, double sampleRate)
{
    // Logarithmic spacing. Halfway up with a 20 kHz top gives 20 × √1000 ≈ 632 Hz.
    return lowestFrequency * std::pow (topFrequency (sampleRate) / lowestFrequency, rowFromBottom / (float) panelHeight);
}

void drawSpectrogram (juce::Image& image, juce::Rectangle<int> panel, const std::vector<float>& mix, double sampleRate)
{
    juce::dsp::FFT fft (fftOrder);
    const auto size = fft.getSize();
    juce::dsp::WindowingFunction<float> window ((size_t) size, juce::dsp::WindowingFunction<float>::hann, false);

    std::vector<float> ones ((size_t) size, 1.0f);
    window.multiplyWithWindowingTable (ones.data(), (size_t) size);
    // The summed window is its gain on a steady signal. Two over it (two for the one-sided
    // spectrum) makes a full-scale sine read 1 in its bin.
    const auto amplitudeScale = 2.0f / std::accumulate (ones.begin(), ones.end(), 0.0f);
    const auto binHz = (float) sampleRate / (float) size;

    const auto scale = heatScale();
    const auto numSamples = (juce::int64) mix.size();
    // Twice the FFT size, which performFrequencyOnlyForwardTransform needs as working space. Only
    // the first size/2 + 1 values are read back.
    std::vector<float> frame ((size_t) size * 2);
    std::vector<float> magnitudes ((size_t) size / 2 + 1);
    // Direct pixel writes, done while no Graphics is open on the image; drawRenderPlot's scopes
    // keep the two apart.
    juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);

    for (int column = 0; column < panel.getWidth(); ++column)
    {
        // Each frame is centred on the column's first sample. Samples before the start or after
        // the end stay zero.
        const auto centre = columnSamples (column, panel.getWidth(), numSamples).getStart();
        std::fill (frame.begin(), frame.end(), 0.0f);

        for (int i = 0; i < size; ++i)
        {
            const auto source = centre - size / 2 + i;

            if (source >= 0 && source < numSamples)
                frame[(size_t) i] = mix[(size_t) source];
        }

        window.multiplyWithWindowingTable (frame.data(), (size_t) size);
        fft.performFrequencyOnlyForwardTransform (frame.data(), true);

        for (size_t bin = 0; bin < magnitudes.size(); ++bin)
            magnitudes[bin] = frame[bin] * amplitudeScale;

        for (int row = 0; row < panel.getHeight(); ++row)
        {
            // Row 0 is the top of the panel, so rows are counted from the bottom to make frequency
            // rise upward.
            const auto fromBottom = (float) (panel.getHeight() - 1 - row);
            const auto low = frequencyAtRow (fromBottom, panel.getHeight(), sampleRate) / binHz;
            const auto high = frequencyAtRow (fromBottom + 1.0f, panel.getHeight(), sampleRate) / binHz;
            // -100 dB maps to 0 and 0 dB to 1. For example, -25 dB gives 1 - 0.25 = 0.75.
            const auto position = 1.0f - rowLevel (magnitudes, low, high) / floorDecibels;
            pixels.setPixelColour (panel.getX() + column, panel.getY() + row, scale.getColourAtPosition (position));
        }
    }
}

double timeStep (double duration)
{
    // The smallest step that gives at most ten ticks. For 3.2 s, 0.2 would give 16 ticks, so 0.5
    // (6.4) is chosen. Anything past 18000 s gets hourly ticks.
    constexpr double steps[] = { 0.01, 0.02, 0.05, 0.1, 0.2, 0.5, 1, 2, 5, 10, 15, 30, 60, 120, 300, 600, 1800 };
    constexpr double mostTicks = 10.0;

    for (auto step : steps)
        if (duration / step <= mostTicks)
            return step;

    return 3600.0;
}

void drawTimeAxis (juce::Graphics& g, const PlotLayout& panels, double duration)
{
    const auto step = timeStep (duration);
    const auto left = panels.waveform.getX();
    const auto width = (double) panels.waveform.getWidth();

    // Ticks run from 0 up to the duration inclusive, so a whole-step duration gets a tick at the
    // right edge.
    for (auto i = 0; i * step <= duration; ++i)
    {
        const auto seconds = i * step;
        const auto x = left + juce::roundToInt (seconds / duration * width);

        g.setColour (gridColour);
        g.drawVerticalLine (x, (float) panels.waveform.getY(), (float) panels.waveform.getBottom());
        // The spectrogram's line runs 4 pixels past its bottom, as a tick mark above the label.
        g.drawVerticalLine (x, (float) panels.spectrogram.getY(), (float) panels.spectrogram.getBottom() + 4.0f);

        g.setColour (textColour);
        g.drawText (formatNumber (seconds), x - 40, panels.spectrogram.getBottom() + 6, 80, 16, juce::Justification::centred);
    }

    g.drawText ("time (s)", panels.spectrogram.getRight() - 120, panels.spectrogram.getBottom() + 24, 120, 16,
                juce::Justification::centredRight);
}

void drawFrequencyAxis (juce::Graphics& g, juce::Rectangle<int> panel, double sampleRate)
{
    constexpr float labelled[] = { 50, 100, 200, 500, 1000, 2000, 5000, 10000, 20000 };

    for (auto frequency : labelled)
    {
        // The labels are in ascending order, so the first one above the top frequency ends the
        // loop.
        if (frequency > topFrequency (sampleRate))
            break;

        // spectrogramRowOf measures against plotLayout's spectrogram, which is the panel
        // drawRenderPlot passes here.
        const auto y = juce::roundToInt (spectrogramRowOf (frequency, sampleRate));
        // Frequencies of 1000 Hz and up are labelled in thousands with a "k".
        const auto text = frequency >= 1000.0f ? formatNumber (frequency / 1000.0f) + "k" : formatNumber (frequency);

        g.setColour (gridColour);
        g.drawHorizontalLine (y, (float) panel.getX() - 4.0f, (float) panel.getRight());
        g.setColour (textColour);
        g.drawText (text, 0, y - 8, panel.getX() - 8, 16, juce::Justification::centredRight);
    }
}

void drawAmplitudeAxis (juce::Graphics& g, juce::Rectangle<int> panel)
{
    g.setColour (textColour);

    // Labels sit at the top, centred on the middle line, and at the bottom, each 16 pixels high.
    for (auto [text, y] : { std::pair { "1", panel.getY() }, { "0", panel.getCentreY() - 8 }, { "-1", panel.getBottom() - 16 } })
        g.drawText (text, 0, y, panel.getX() - 8, 16, juce::Justification::centredRight);
}

void drawCaption (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> panel)
{
    g.setColour (textColour.withAlpha (0.8f));
    g.drawText (text, panel.reduced (8, 4).removeFromTop (16), juce::Justification::topLeft);
}
} // namespace

PlotLayout plotLayout()
{
    // After the margins the area is 1116×642.
    auto area = juce::Rectangle<int> (imageWidth, imageHeight)
                    .withTrimmedLeft (marginLeft).withTrimmedRight (marginRight)
                    .withTrimmedTop (marginTop).withTrimmedBottom (marginBottom);
    PlotLayout layout;
    // The waveform takes the top 180 pixels. The spectrogram gets the rest less the 14-pixel gap,
    // which is 448 pixels.
    layout.waveform = area.removeFromTop (waveformHeight);
    layout.spectrogram = area.withTrimmedTop (panelGap);
    return layout;
}

float spectrogramRowOf (float frequency, double sampleRate)
{
    const auto panel = plotLayout().spectrogram;
    // The inverse of frequencyAtRow: 20 Hz gives 0 and the top frequency gives 1.
    const auto proportion = std::log (frequency / lowestFrequency) / std::log (topFrequency (sampleRate) / lowestFrequency);
    // With a 20 kHz top, 632 Hz falls about halfway up the panel.
    return (float) panel.getBottom() - proportion * (float) panel.getHeight();
}

void appendMonoMix (std::vector<float>& mix, const juce::AudioBuffer<float>& audio, int numSamples)
{
    // The mean of the channels, so a full-scale signal on every channel stays full scale.
    const auto gain = 1.0f / (float) audio.getNumChannels();

    for (int i = 0; i < numSamples; ++i)
    {
        auto sum = 0.0f;

        for (int channel = 0; channel < audio.getNumChannels(); ++channel)
            sum += audio.getSample (channel, i);

        mix.push_back (sum * gain);
    }
}

juce::Image drawRenderPlot (const std::vector<float>& mix, double sampleRate, const juce::String& title)
{
    juce::Image image (juce::Image::RGB, imageWidth, imageHeight, true);
    const auto panels = plotLayout();
    // At least one sample long, so the time axis never divides by zero for an empty mix.
    const auto duration = juce::jmax ((double) mix.size() / sampleRate, 1.0 / sampleRate);

    {
        // This scope closes the Graphics before drawSpectrogram writes pixels directly.
        juce::Graphics g (image);
        g.fillAll (backgroundColour);
        g.setColour (panelColour);
        g.fillRect (panels.waveform);
        g.setFont (15.0f);
        g.setColour (textColour);
        g.drawText (title, marginLeft, 8, imageWidth - marginLeft - marginRight, 20, juce::Justification::centredLeft);
        g.setFont (12.0f);
        drawWaveform (g, panels.waveform, mix);
        drawAmplitudeAxis (g, panels.waveform);
    }

    drawSpectrogram (image, panels.spectrogram, mix, sampleRate);

    // A second Graphics, opened after the spectrogram, so the grid, labels and captions lie on top
    // of it.
    juce::Graphics g (image);
    g.setFont (12.0f);
    drawTimeAxis (g, panels, duration);
    drawFrequencyAxis (g, panels.spectrogram, sampleRate);
    drawCaption (g, "waveform", panels.waveform);
    drawCaption (g, "spectrogram, frequency in Hz", panels.spectrogram);
    return image;
}
