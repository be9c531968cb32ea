#pragma once

#include "ExactlyEqual.h"
#include "VectorPath.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>

// The oscillators' inner loops over a run of samples: exact sines of phases, and the phases of a
// group of voices advanced side by side. On x86-64 they take a vector path: SSE2, which every such
// processor has, works on two doubles at a time; AVX2 (with its fused multiply-add), where the
// processor has it (asked once, at load), on four; AVX-512, where it has that, takes the sines
// eight at a time. Elsewhere they work one value at a time. Every path gives the same bits: the
// phases by the same operations lane by lane, the sines because each path either proves that its
// value narrows to the library's or asks the library.

// 2 pi rounded to single precision, as the slow sines and the noise's tone filter take it.
inline constexpr float twoPiFloat = 6.2831855f;

// sin (2 pi phase) narrowed to single precision: exactly (float) std::sin (2 pi phase), mostly
// without calling it.
float sineOfPhase (double phase) noexcept;

// sineOfPhase of each of length phases.
void sinesOfPhases (const double* phases, float* sines, int length) noexcept;

// Voices are rendered in groups of up to four, one lane each; a voice has four oscillators: main 1
// and 2, sub 1 and 2.
constexpr int maxGroupVoices = 4;
constexpr int oscillatorsPerVoice = 4;

// One value per oscillator and voice of a group: [oscillator][voice].
using GroupValues = std::array<std::array<double, maxGroupVoices>, oscillatorsPerVoice>;

// Per oscillator, the start of its values for a run of samples, the group's voices side by side:
// row[i * voices + v] belongs to voice v at sample i.
using GroupRows = std::array<double*, oscillatorsPerVoice>;
using GroupConstRows = std::array<const double*, oscillatorsPerVoice>;

// Writes each oscillator's phase at each of length samples to its row, advancing it past every
// sample by its step: the same one throughout, or each sample's frequency divided by the sample
// rate. A phase that leaves [0, 1) is wrapped back into it (the sum minus its floor). The phases
// start from, and are left in, phases. A group holds 1, 2 or 4 voices.
void runPhases (int voices, GroupValues& phases, const GroupValues& step, const GroupRows& rows, int length) noexcept;
void runPhases (int voices, GroupValues& phases, const GroupConstRows& frequencies, double sampleRate,
                const GroupRows& rows, int length) noexcept;

// The power of two at or below a positive normal number: the number with its significand's
// fraction cleared.
template <typename Value>
Value powerOfTwoAtOrBelow (Value x) noexcept
{
    using Bits = std::conditional_t<sizeof (Value) == 8, uint64_t, uint32_t>;
    const auto infinity = std::numeric_limits<Value>::infinity();
    Bits bits, exponentBits;
    std::memcpy (&bits, &x, sizeof (bits));
    std::memcpy (&exponentBits, &infinity, sizeof (bits));
    bits &= exponentBits;
    std::memcpy (&x, &bits, sizeof (bits));
    return x;
}

// A phase advanced samples times by the same step, each sum rounded as usual and passed through
// nextPhase, which wraps it into [0, 1) and leaves a sum inside (0, 1) as it is: exactly the phase
// that stepping sample by sample gives, mostly in a few steps. Within a binade (the numbers from a
// power of two up to the next, all multiples of one spacing) adding the step to a multiple of the
// spacing adds the step rounded to the spacing, the same at every sample, unless the step lies
// halfway between two multiples. So the sums that stay in the phase's binade, below 1, are taken at
// once; the sample that leaves it goes on its own.
template <typename Value, typename NextPhase>
Value phaseAfter (Value phase, Value step, int samples, NextPhase&& nextPhase) noexcept
{
    while (samples > 0)
    {
        if (phase > Value (0) && step > Value (0))
        {
            const auto bottom = powerOfTwoAtOrBelow (phase);
            const auto top = bottom * Value (2);
            const auto spacing = bottom * std::numeric_limits<Value>::epsilon();
            const auto spacings = step / spacing;
            const auto whole = std::floor (spacings);
            const auto fraction = spacings - whole;

            if (top <= Value (1) && spacing >= std::numeric_limits<Value>::min() && ! exactlyEqual (fraction, Value (0.5)))
            {
                const auto increment = (fraction > Value (0.5) ? whole + Value (1) : whole) * spacing;
                const auto room = top - spacing - phase;
                auto count = increment > Value (0) ? std::min (Value (samples), std::floor (room / increment)) : Value (samples);

                if (phase + count * increment > top - spacing)
                    count -= Value (1);

                phase += count * increment;
                samples -= (int) count;

                if (samples == 0)
                    break;
            }
        }

        phase = nextPhase (phase, step);
        --samples;
    }

    return phase;
}
