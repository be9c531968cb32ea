#pragma once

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

private:
    // A linear ramp: from where it stands to its target in a fixed number of equal steps.
    struct Ramp
    {
        float next() noexcept;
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

    Coefficients coefficientsFromRamps() const noexcept;
    void takeJumpedSettings() noexcept;
    static float step (State& s, float input, const Coefficients& c, const Drive& drive) noexcept;

    State state {};
    Ramp cutoffRamp, resonanceRamp;
    Coefficients held {};
    Drive drive {};
    float cutoffHz = 200.0f, driveSetting = 0.0f;
    float cutoffScale = 0.0f;
};
