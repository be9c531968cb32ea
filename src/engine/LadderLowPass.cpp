#include "LadderLowPass.h"

#include "ExactlyEqual.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
constexpr float rampSeconds = 0.05f;

// The library's tanh, called at run time: a compiler that evaluates it while compiling rounds it
// correctly, and the library's own result differs from that in its last bit now and then.
float libraryTanh (float x) noexcept
{
    const volatile float input = x;
    return std::tanh ((float) input);
}

// The drive's level gains: the louder the drive, the lower the gain.
float gainForDrive (float drive) noexcept
{
    return std::pow (drive, -2.642f) * 0.6103f + 0.3903f;
}

// Each stage adds this share of its new input and the rest of its previous input to the share of its
// own last output that the cutoff sets (1 / 1.3 and 0.3 / 1.3 of what the cutoff leaves).
constexpr float newInputShare = 0.76923076923f, previousInputShare = 0.23076923076f;

bool isPositiveZero (float value) noexcept
{
    uint32_t bits;
    std::memcpy (&bits, &value, sizeof (bits));
    return bits == 0;
}
} // namespace

const LadderLowPass::SaturationTable LadderLowPass::saturationTable = []
{
    SaturationTable table;
    const auto last = (float) (SaturationTable::points - 1);
    const auto limit = SaturationTable::limit;
    table.scale = last / (limit - -limit);
    table.offset = limit * table.scale;

    for (int i = 0; i < SaturationTable::points; ++i)
        table.value[(size_t) i] = libraryTanh (-limit + (2.0f * limit * (float) i) / last);

    table.value[SaturationTable::points] = table.value[SaturationTable::points - 1];

    for (int i = 0; i < SaturationTable::points; ++i)
        table.rise[(size_t) i] = table.value[(size_t) i + 1] - table.value[(size_t) i];

    return table;
}();

//==============================================================================
// Any new target restarts the ramp from where it stands; with no length the value jumps.
void LadderLowPass::Ramp::setTarget (float newTarget) noexcept
{
    if (exactlyEqual (newTarget, target))
        return;

    target = newTarget;

    if (length <= 0)
        return jumpToTarget();

    countdown = length;
    step = (target - current) / (float) countdown;
}

void LadderLowPass::Ramp::advance (int samples) noexcept
{
    if (samples >= countdown)
        return jumpToTarget();

    for (int i = 0; i < samples; ++i)
        next();
}

//==============================================================================
LadderLowPass::LadderLowPass() noexcept
{
    setResonance (0.0f);
    setDrive (1.2f);
    prepare (44100.0);
}

void LadderLowPass::prepare (double sampleRate) noexcept
{
    const auto rate = (float) sampleRate;
    cutoffScale = (float) (-2.0 * 3.14159265358979323846) / rate;

    const auto length = (int) std::floor ((double) rampSeconds * (double) rate);
    cutoffRamp.length = resonanceRamp.length = length;

    // The cutoff's coefficient depends on the rate: it is formed again for the new one.
    cutoffRamp.target = std::exp (cutoffHz * cutoffScale);
    reset();
}

void LadderLowPass::reset() noexcept
{
    state.fill (0.0f);
    cutoffRamp.jumpToTarget();
    resonanceRamp.jumpToTarget();
    held = coefficientsFromRamps();
}

// The same cutoff gives the same target: the exponential is only taken for a new one.
void LadderLowPass::setCutoffFrequencyHz (float hertz) noexcept
{
    if (exactlyEqual (hertz, cutoffHz))
        return;

    cutoffHz = hertz;
    cutoffRamp.setTarget (std::exp (cutoffHz * cutoffScale));
    takeJumpedSettings();
}

// The resonance maps onto 0.1 to 1.
void LadderLowPass::setResonance (float amount) noexcept
{
    resonanceRamp.setTarget (0.1f + amount * (1.0f - 0.1f));
    takeJumpedSettings();
}

// A ramp of no length jumps: the coefficients take its value at once. A ramp that moves steps them
// at every sample.
void LadderLowPass::takeJumpedSettings() noexcept
{
    if (! settingsMove())
        held = coefficientsFromRamps();
}

void LadderLowPass::setDrive (float newDrive) noexcept
{
    if (exactlyEqual (newDrive, driveSetting))
        return;

    driveSetting = newDrive;
    drive.input = newDrive;
    drive.inputGain = gainForDrive (newDrive);
    drive.feedback = newDrive * 0.04f + 0.96f;
    drive.feedbackGain = gainForDrive (drive.feedback);
}

bool LadderLowPass::holdsSilence() const noexcept
{
    return std::all_of (state.begin(), state.end(), isPositiveZero);
}

bool LadderLowPass::settingsMove() const noexcept
{
    return cutoffRamp.moves() || resonanceRamp.moves();
}

// Fed +0 through a state of +0, every product and sum is +0: only the ramps move.
void LadderLowPass::advance (int samples) noexcept
{
    cutoffRamp.advance (samples);
    resonanceRamp.advance (samples);
    held = coefficientsFromRamps();
}

LadderLowPass::Coefficients LadderLowPass::coefficientsAt (float pole, float scaledResonance) noexcept
{
    const auto g = pole * -1.0f + 1.0f;
    return { pole, g * newInputShare, g * previousInputShare, scaledResonance * -4.0f };
}

//==============================================================================
float LadderLowPass::processSample (float input) noexcept
{
    return nextSample (input, state, cutoffRamp, resonanceRamp, held, drive, feedbackStretch);
}

void LadderLowPass::process (const float* input, float* output, int length) noexcept
{
    Run run (*this);

    for (int i = 0; i < length; ++i)
        output[i] = run.next (input[i]);
}
