#pragma once

#include "ExactlyEqual.h"

#include <algorithm>
#include <array>
#include <cstdint>

// The instrument's filter: a 24 dB per octave ladder low-pass with drive, for one channel. Each of
// its four one-pole stages mixes the stage before with its own last output; the input and the
// feedback from the last stage pass through a saturating curve (tanh, read from a table of 128
// points with linear interpolation), and the resonance feeds the last stage back into the first.
// Cutoff and resonance reach the coefficients through linear ramps of 50 ms, which restart
// whenever a new setting differs at all from the last one; the drive acts at once.
class LadderLowPass
{
public:
    // Cutoff 200 Hz, resonance 0, drive 1.2, prepared for 44.1 kHz.
    LadderLowPass() noexcept;

    // Ramps 50 ms long at this rate; the state is cleared and the ramps stand at their targets.
    void prepare (double sampleRate) noexcept;

    // Clears the state; the ramps jump to their targets.
    void reset() noexcept;

    void setCutoffFrequencyHz (float hertz) noexcept;

    // 0 to 1; near 1 the filter rings on its own.
    void setResonance (float amount) noexcept;

    // 1 or more: how hard the signal drives the saturating stages.
    void setDrive (float drive) noexcept;

    // One sample through the filter, its ramps stepped first.
    float processSample (float input) noexcept;

    // Samples through the filter with the settings it has.
    void process (const float* input, float* output, int length) noexcept;

    // Whether every value of the state is +0. Fed +0, such a filter keeps that state and gives +0,
    // whatever its settings.
    bool holdsSilence() const noexcept;

    // Whether a ramp toward a new cutoff or resonance is still running.
    bool settingsMove() const noexcept;

    // Steps the ramps as processing samples of +0 would, while the filter holds silence.
    void advance (int samples) noexcept;

    class Run;

private:
    // A linear ramp: from where it stands to its target in a fixed number of equal steps.
    struct Ramp
    {
        float next() noexcept
        {
            if (countdown <= 0)
                return target;

            current = --countdown > 0 ? current + step : target;
            return current;
        }

        void setTarget (float newTarget) noexcept;
        void advance (int samples) noexcept;
        void jumpToTarget() noexcept { current = target; countdown = 0; }
        bool moves() const noexcept { return countdown > 0; }

        float current = 0.0f, target = 0.0f, step = 0.0f;
        int countdown = 0, length = 0;
    };

    // What each sample's arithmetic reads: the stage coefficients from the two ramps' values and
    // the drive's gains.
    struct Coefficients
    {
        float pole, inputWeight, previousWeight, feedback;
    };

    struct Drive
    {
        float input, inputGain, feedback, feedbackGain;
    };

    // The first stage's input, then the four stages' outputs, as the last sample left them.
    using State = std::array<float, 5>;

    // The saturating curve, tanh over [-5, 5] (beyond it, its value at the nearer end), sampled at
    // 128 evenly spaced points and read between them along straight lines.
    struct SaturationTable
    {
        static constexpr int points = 128;
        static constexpr float limit = 5.0f;

        // Each point's value and the rise to the next (the last point repeats, so the top end reads
        // a rise of 0).
        std::array<float, points + 1> value {}, rise {};
        float scale = 0.0f, offset = 0.0f;
    };

    static const SaturationTable saturationTable;

    // A stretch of the table: from its point (at index, as a number) its value and the rise to the
    // next point.
    struct Stretch
    {
        static Stretch of (unsigned int point) noexcept
        {
            return { point, (float) point, saturationTable.value[point], saturationTable.rise[point] };
        }

        // Stands for no stretch yet: the first reading finds its own.
        static constexpr unsigned int none = ~0u;

        unsigned int point;
        float at, value, rise;
    };

    // Where x falls in the table, as a fractional index; returns its stretch's point. An input
    // beyond the range falls on the nearer end, NaN on the lower one.
    static unsigned int tableIndex (float x, float& index) noexcept
    {
        index = saturationTable.scale * limited (x) + saturationTable.offset;
        return (unsigned int) index;
    }

    // x within [-5, 5]. Inside it already (as a signal mostly is), x is taken as it is, without
    // waiting for the limits to be applied.
    static float limited (float x) noexcept
    {
        constexpr auto limit = SaturationTable::limit;

        if (expected (x >= -limit && x <= limit))
            return x;

        return std::min (limit, std::max (-limit, x));
    }

    static bool expected (bool condition) noexcept
    {
       #if defined (__GNUC__) || defined (__clang__)
        return __builtin_expect (condition, true);
       #else
        return condition;
       #endif
    }

    // The curve at x.
    static float saturate (float x) noexcept
    {
        float index;
        const auto stretch = Stretch::of (tableIndex (x, index));
        return stretch.value + (index - stretch.at) * stretch.rise;
    }

    // The same, read from the stretch the last reading found unless x falls on another: the
    // filter's own feedback moves a little from sample to sample, and finding its stretch in the
    // table is then no longer in the way of the arithmetic that follows.
    static float saturate (float x, Stretch& near) noexcept
    {
        float index;

        if (const auto point = tableIndex (x, index); point != near.point)
            near = Stretch::of (point);

        return near.value + (index - near.at) * near.rise;
    }

    // The feedback loses half the driven input; the output taps the four stages' outputs with the
    // weights of a 24 dB low-pass: only the last is heard, raised by 1.2, and the others add a zero
    // (their outputs are finite), whose sign only shows when the last one gives a zero too.
    static constexpr float inputCompensation = 0.5f;
    static constexpr float outputGain = 1.2f;
    static constexpr float unheardTap = 0.0f * outputGain;
    static constexpr float heardTap = 1.0f * outputGain;

    static float output (const State& s) noexcept
    {
        const auto heard = s[4] * heardTap;

        if (expected (! exactlyEqual (heard, 0.0f)))
            return heard;

        return s[0] * unheardTap + s[1] * unheardTap + s[2] * unheardTap + s[3] * unheardTap + heard;
    }

    // One sample through the stages of a state, with the coefficients and drive given.
    static float step (State& s, float input, const Coefficients& c, const Drive& drive, Stretch& feedbackStretch) noexcept
    {
        const auto in = drive.inputGain * saturate (drive.input * input);
        const auto fed = drive.feedbackGain * saturate (drive.feedback * s[4], feedbackStretch);
        const auto a = in + c.feedback * (fed - in * inputCompensation);
        const auto b = c.previousWeight * s[0] + c.pole * s[1] + c.inputWeight * a;
        const auto cc = c.previousWeight * s[1] + c.pole * s[2] + c.inputWeight * b;
        const auto d = c.previousWeight * s[2] + c.pole * s[3] + c.inputWeight * cc;
        const auto e = c.previousWeight * s[3] + c.pole * s[4] + c.inputWeight * d;
        s = { a, b, cc, d, e };
        return output (s);
    }

    // One sample of a filter whose pieces are given, its ramps stepped first.
    static float nextSample (float input, State& s, Ramp& cutoff, Ramp& resonance, Coefficients& held,
                             const Drive& drive, Stretch& feedbackStretch) noexcept
    {
        if (cutoff.moves() || resonance.moves())
            held = coefficientsAt (cutoff.next(), resonance.next());

        return step (s, input, held, drive, feedbackStretch);
    }

    static Coefficients coefficientsAt (float pole, float scaledResonance) noexcept;
    Coefficients coefficientsFromRamps() const noexcept { return coefficientsAt (cutoffRamp.current, resonanceRamp.current); }
    void takeJumpedSettings() noexcept;

    State state {};
    Ramp cutoffRamp, resonanceRamp;
    Coefficients held {};
    Drive drive {};
    Stretch feedbackStretch { Stretch::none, 0.0f, 0.0f, 0.0f };
    float cutoffHz = 200.0f, driveSetting = 0.0f;
    float cutoffScale = 0.0f;
};

// The filter through a loop, its state, ramps and coefficients in locals, which the loop's stores
// cannot be taken to touch: they stay in registers, and go back into the filter when the run ends.
// Meanwhile nothing else may use the filter.
class LadderLowPass::Run
{
public:
    explicit Run (LadderLowPass& filterToRun) noexcept
        : filter (filterToRun), state (filterToRun.state), cutoffRamp (filterToRun.cutoffRamp),
          resonanceRamp (filterToRun.resonanceRamp), held (filterToRun.held), drive (filterToRun.drive),
          feedbackStretch (filterToRun.feedbackStretch) {}

    ~Run()
    {
        filter.state = state;
        filter.cutoffRamp = cutoffRamp;
        filter.resonanceRamp = resonanceRamp;
        filter.held = held;
        filter.feedbackStretch = feedbackStretch;
    }

    Run (const Run&) = delete;
    Run& operator= (const Run&) = delete;

    // One sample through the filter, its ramps stepped first.
    float next (float input) noexcept
    {
        return nextSample (input, state, cutoffRamp, resonanceRamp, held, drive, feedbackStretch);
    }

private:
    LadderLowPass& filter;
    State state;
    Ramp cutoffRamp, resonanceRamp;
    Coefficients held;
    const Drive drive;
    Stretch feedbackStretch;
};
