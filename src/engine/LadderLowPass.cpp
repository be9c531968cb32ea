#include "LadderLowPass.h"

#include "ExactlyEqual.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
constexpr float rampSeconds = 0.05f;

// The saturating curve, tanh over [-5, 5] (beyond it, its value at the nearer end), sampled at
// 128 evenly spaced points and read between them along straight lines.
constexpr int saturationPoints = 128;
constexpr float saturationLimit = 5.0f;

struct SaturationTable
{
    // Each point's value and the rise to the next (the last point repeats, so the top end reads
    // a rise of 0).
    std::array<float, saturationPoints + 1> value {}, rise {};
    float scale = 0.0f, offset = 0.0f;
};

// The library's tanh, called at run time: a compiler that evaluates it while compiling rounds it
// correctly, and the library's own result differs from that in its last bit now and then.
float libraryTanh (float x) noexcept
{
    const volatile float input = x;
    return std::tanh ((float) input);
}

const SaturationTable saturationTable = []
{
    SaturationTable table;
    const auto last = (float) (saturationPoints - 1);
    table.scale = last / (saturationLimit - -saturationLimit);
    table.offset = saturationLimit * table.scale;

    for (int i = 0; i < saturationPoints; ++i)
        table.value[(size_t) i] = libraryTanh (-saturationLimit + (2.0f * saturationLimit * (float) i) / last);

    table.value[saturationPoints] = table.value[saturationPoints - 1];

    for (int i = 0; i < saturationPoints; ++i)
        table.rise[(size_t) i] = table.value[(size_t) i + 1] - table.value[(size_t) i];

    return table;
}();

// The curve at x. An input beyond the range reads the nearer end, NaN the lower one.
inline float saturate (float x) noexcept
{
    const auto& table = saturationTable;
    const auto limited = std::min (saturationLimit, std::max (-saturationLimit, x));
    const auto index = table.scale * limited + table.offset;
    const auto point = (unsigned int) index;
    const auto fraction = index - (float) point;
    return table.value[point] + fraction * table.rise[point];
}

// The drive's level gains: the louder the drive, the lower the gain.
float gainForDrive (float drive) noexcept
{
    return std::pow (drive, -2.642f) * 0.6103f + 0.3903f;
}

// Each stage adds this share of its new input and the rest of its previous input to the share of its
// own last output that the cutoff sets (1 / 1.3 and 0.3 / 1.3 of what the cutoff leaves).
constexpr float newInputShare = 0.76923076923f, previousInputShare = 0.23076923076f;

// The resonance feeds the last stage back, less half the driven input.
constexpr float inputCompensation = 0.5f;

// The output taps the four stages' outputs with the weights of a 24 dB low-pass: only the last is
// heard, raised by 1.2. The others add a zero, whose sign only shows when the last one gives a zero.
constexpr float outputGain = 1.2f;
constexpr float unheardTap = 0.0f * outputGain;
constexpr float heardTap = 1.0f * outputGain;

bool isPositiveZero (float value) noexcept
{
    uint32_t bits;
    std::memcpy (&bits, &value, sizeof (bits));
    return bits == 0;
}
} // namespace

//==============================================================================
float LadderLowPass::Ramp::next() noexcept
{
    if (countdown <= 0)
        return target;

    current = --countdown > 0 ? current + step : target;
    return current;
}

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

LadderLowPass::Coefficients LadderLowPass::coefficientsFromRamps() const noexcept
{
    const auto pole = cutoffRamp.current;
    const auto g = pole * -1.0f + 1.0f;
    return { pole, g * newInputShare, g * previousInputShare, resonanceRamp.current * -4.0f };
}

//==============================================================================
// One sample through the stages of a state, with the coefficients and drive given.
inline float LadderLowPass::step (State& s, float input, const Coefficients& c, const Drive& drive) noexcept
{
    const auto in = drive.inputGain * saturate (drive.input * input);
    const auto a = in + c.feedback * (drive.feedbackGain * saturate (drive.feedback * s[4]) - in * inputCompensation);
    const auto b = c.previousWeight * s[0] + c.pole * s[1] + c.inputWeight * a;
    const auto cc = c.previousWeight * s[1] + c.pole * s[2] + c.inputWeight * b;
    const auto d = c.previousWeight * s[2] + c.pole * s[3] + c.inputWeight * cc;
    const auto e = c.previousWeight * s[3] + c.pole * s[4] + c.inputWeight * d;
    s = { a, b, cc, d, e };
    return a * unheardTap + b * unheardTap + cc * unheardTap + d * unheardTap + e * heardTap;
}

float LadderLowPass::processSample (float input) noexcept
{
    if (settingsMove())
    {
        cutoffRamp.next();
        resonanceRamp.next();
        held = coefficientsFromRamps();
    }

    return step (state, input, held, drive);
}

// Sample by sample while the ramps move, then with the coefficients they rest at. The state runs
// in a local there, which the stores of the output cannot be taken to touch: it stays in registers.
void LadderLowPass::process (const float* input, float* output, int length) noexcept
{
    int i = 0;

    for (; i < length && settingsMove(); ++i)
        output[i] = processSample (input[i]);

    auto running = state;

    for (; i < length; ++i)
        output[i] = step (running, input[i], held, drive);

    state = running;
}
