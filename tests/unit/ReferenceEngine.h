#pragma once

#include "SynthEngine.h"

// The instrument's render written the plain way: one output sample at a time, every value formed
// afresh where it is used, in the order and precision of the instrument's maths, with the library's
// functions. The engine's own render (chunks, values shared and cached, vector paths, the fast
// sine) must give exactly these samples. It renders the state a SynthEngine holds: the parameter
// snapshot and the note handling reach that state as usual.
class ReferenceEngine
{
public:
    explicit ReferenceEngine (SynthEngine& engineToRender) : state (engineToRender.state) {}

    // Replaces samples startSample .. startSample + numSamples - 1 of the first two channels, as
    // SynthEngine::renderSamples does.
    void renderSamples (juce::AudioBuffer<float>& buffer, int startSample, int numSamples);

private:
    // This sample's value of each ramp.
    struct RampValues
    {
        float operator[] (Ramp ramp) const { return values[(size_t) ramp]; }
        std::array<float, rampCount> values;
    };

    // What every voice reads at one sample besides the ramps.
    struct VoiceInputs
    {
        float amount, grind, width1, width2;
        double drift1, drift2, lfoPitch1, lfoPitch2;
    };

    float renderSample (int polyphony);
    RampValues nextRampValues();
    float nextLfoOutput();
    int slotsOn (LfoDestination destination) const;
    VoiceInputs nextVoiceInputs (float lfo, const RampValues& ramps);
    void addVoice (Voice& voice, const RampValues& ramps, const VoiceInputs& in, float& sum);
    float outputSample (float voiceSum, float lfo, const RampValues& ramps);
    float nextNoise (float tone);

    EngineState& state;
};
