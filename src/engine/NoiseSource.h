#pragma once

#include <cstdint>

// White noise from an xorshift generator through a one-pole tone filter. Both run every sample,
// also at noise level 0, so the noise after a reset depends only on the samples rendered since.
struct NoiseSource
{
    static constexpr uint32_t seed = 0x12345678u;

    uint32_t state = seed;
    float filtered = 0.0f;

    // The tone filter's coefficient for a tone setting: its corner runs from 250 Hz (tone 0, or
    // below) to 12 kHz (tone 1).
    static float coefficientFor (float tone, double sampleRate) noexcept;

    // The generator and its filter through a loop. Their state runs in locals and is stored when
    // the run ends: the loop's stores of samples cannot be taken to touch it, so it stays in
    // registers.
    class Run
    {
    public:
        explicit Run (NoiseSource& sourceToRun) noexcept
            : source (sourceToRun), state (sourceToRun.state), filtered (sourceToRun.filtered) {}

        ~Run() { source.state = state; source.filtered = filtered; }

        Run (const Run&) = delete;
        Run& operator= (const Run&) = delete;

        // The next sample of filtered noise.
        float next (float coefficient) noexcept
        {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;

            const auto white = 2.0f * ((float) state * whiteScale) - 1.0f;
            filtered = filtered + coefficient * (white - filtered);
            return filtered;
        }

    private:
        static constexpr float whiteScale = 1.0f / 4294967296.0f;

        NoiseSource& source;
        uint32_t state;
        float filtered;
    };
};
