#pragma once

#include "ChunkValues.h"
#include "EngineState.h"
#include "OscillatorKernels.h"

#include <array>

// The sounding voices through a chunk, in groups of up to four (then two, then one): per voice its
// envelope, glides, oscillators' phases and waves, mixes, sub grind and shaper. The oscillators'
// vector paths take a group's voices side by side; each voice's samples still go into the sum in
// voice order, as they would one sample at a time, so the sums keep their bits.
class VoiceGroups
{
public:
    // Adds what each active voice below the polyphony gives at each sample into sum, voice by voice.
    // A voice whose envelope falls idle is freed.
    void render (EngineState& state, const ChunkValues& values, int polyphony, float* sum, int length) noexcept;

    // One value per voice and sample of a group through a chunk, the voices side by side: [i * voices
    // + v] for voice v at sample i.
    static constexpr int groupValues = chunkLength * maxGroupVoices;

    // Per oscillator of a voice (main 1 and 2, sub 1 and 2), a group's values through a chunk.
    template <typename Value>
    using OscillatorRows = std::array<std::array<Value, groupValues>, oscillatorsPerVoice>;

    // A group's own values through a chunk: envelope levels, and per oscillator its frequencies
    // while they move, its phases and its wave values; each voice's mixes of its main and of its
    // sub-oscillators, and what it adds at each sample.
    struct Work
    {
        std::array<float, groupValues> levels {}, oscMixes {}, subMixes {}, tanhs {}, contributions {};
        OscillatorRows<double> frequencies {}, phases {};
        OscillatorRows<float> waves {};
    };

private:
    Work work;
};
