/*
 * Draws the plot of one second of a 700 Hz sine and one second of silence and checks it pixel by
 * pixel within the panels plotLayout reports. In the spectrogram the brightest row of a column in
 * the sound lies at the row spectrogramRowOf gives for the frequency, and that row is dark in the
 * silence; in the waveform panel the sine's colour spans its amplitude, and the silence at most
 * one row.
 */
#include "RenderPlot.h"

#include <gtest/gtest.h>

namespace
{
constexpr double sampleRate = 48000.0;

// One second of a sine, then one second of silence.
std::vector<float> sineThenSilence (float frequency, float amplitude)
{
    // Two seconds of samples, all zero, of which the loop fills the first.
    std::vector<float> mix ((size_t) (2 * sampleRate), 0.0f);

    for (size_t i = 0; i < mix.size() / 2; ++i)
        mix[i] = amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * frequency * (double) i / sampleRate);

    return mix;
}

// The row of the brightest pixel in column x of the panel; a tie goes to the higher row, as the
// comparison is strict.
int brightestRow (const juce::Image& image, juce::Rectangle<int> panel, int x)
{
    auto best = panel.getY();

    for (int y = panel.getY(); y < panel.getBottom(); ++y)
        if (image.getPixelAt (x, y).getPerceivedBrightness() > image.getPixelAt (x, best).getPerceivedBrightness())
            best = y;

    return best;
}

// The rows of the column that the waveform colour reaches, top and bottom.
juce::Range<int> waveformExtent (const juce::Image& image, juce::Rectangle<int> panel, int x)
{
    // A pixel just inside the panel's corner serves as its background.
    const auto background = image.getPixelAt (panel.getX() + 1, panel.getY() + 1);
    // Start crossed over, so a column the colour never reaches yields no rows.
    auto top = panel.getBottom(), bottom = panel.getY();

    for (int y = panel.getY(); y < panel.getBottom(); ++y)
    {
        const auto pixel = image.getPixelAt (x, y);

        // The waveform colour is told by red exceeding blue by more than 100 of 255.
        if (pixel.getRed() > pixel.getBlue() + 100 && pixel != background)
        {
            top = std::min (top, y);
            bottom = std::max (bottom, y);
        }
    }

    return { top, bottom };
}
} // namespace

TEST (RenderPlot, ShowsASineAtItsLevelAndFrequencyAndSilenceAsNothing)
{
    const auto layout = plotLayout();
    // 700 Hz lies between the labelled frequencies, off their grid lines.
    constexpr float frequency = 700.0f;
    const auto sineRow = spectrogramRowOf (frequency, sampleRate);
    const auto image = drawRenderPlot (sineThenSilence (frequency, 0.5f), sampleRate, "sine");
    // A quarter of the way across falls in the first second, the sine; three quarters falls in the
    // silence.
    const auto soundColumn = layout.spectrogram.getX() + layout.spectrogram.getWidth() / 4;
    const auto silentColumn = layout.spectrogram.getX() + layout.spectrogram.getWidth() * 3 / 4;

    EXPECT_NEAR (brightestRow (image, layout.spectrogram, soundColumn), sineRow, 3.0f);
    EXPECT_NEAR (brightestRow (image, layout.spectrogram, soundColumn + 10), sineRow, 3.0f);
    EXPECT_GT (image.getPixelAt (soundColumn, juce::roundToInt (sineRow)).getPerceivedBrightness(), 0.8f);
    EXPECT_LT (image.getPixelAt (silentColumn, juce::roundToInt (sineRow)).getPerceivedBrightness(), 0.05f);

    const auto halfHeight = layout.waveform.getHeight() / 2.0f;
    const auto sound = waveformExtent (image, layout.waveform, soundColumn);
    // An amplitude of 0.5 should reach half of the half-height above and below the centre line,
    // within two pixels.
    EXPECT_NEAR (sound.getStart(), layout.waveform.getCentreY() - 0.5f * halfHeight, 2.0f);
    EXPECT_NEAR (sound.getEnd(), layout.waveform.getCentreY() + 0.5f * halfHeight, 2.0f);

    const auto silence = waveformExtent (image, layout.waveform, silentColumn);
    EXPECT_LE (silence.getLength(), 1);
}
