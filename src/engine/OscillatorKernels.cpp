#include "OscillatorKernels.h"

#include "ExactlyEqual.h"
#include "VectorTargets.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace
{
//==============================================================================
// One double, with the operations the kernels need of a lane type: the path without vectors.
struct ScalarLane
{
    static constexpr int width = 1;

    static ScalarLane load (const double* from) noexcept { return { *from }; }
    void store (double* to) const noexcept { *to = value; }

    double value;
};

BRULK_KERNEL_STEP ScalarLane operator+ (ScalarLane a, ScalarLane b) noexcept { return { a.value + b.value }; }
BRULK_KERNEL_STEP ScalarLane operator/ (ScalarLane a, ScalarLane b) noexcept { return { a.value / b.value }; }

BRULK_KERNEL_STEP double wrappedPhase (double next) noexcept
{
    return next > 0.0 && next < 1.0 ? next : next - std::floor (next);
}

BRULK_KERNEL_STEP ScalarLane wrappedPhase (ScalarLane next) noexcept { return { wrappedPhase (next.value) }; }

// a * b + c: rounded twice where the path has no fused multiply-add, as the sine kernel allows.
BRULK_KERNEL_STEP double multiplyAdd (double a, double b, double c) noexcept { return a * b + c; }

// The sign of y flipped where the low bit of the integer in q's mantissa is set.
BRULK_KERNEL_STEP double negatedWhereOdd (double y, double q) noexcept
{
    int64_t bits;
    std::memcpy (&bits, &q, sizeof (bits));
    return (bits & 1) != 0 ? -y : y;
}

#if BRULK_SSE2
// Floats narrowed from lanes of doubles, in the low lanes of one register whatever the width.
template <int width>
struct NarrowedLanes
{
    void store (float* to) const noexcept { std::memcpy (to, &value, sizeof (float) * width); }

    bool equals (NarrowedLanes other) const noexcept
    {
        constexpr int everyLane = (1 << width) - 1;
        return (_mm_movemask_ps (_mm_cmpeq_ps (value, other.value)) & everyLane) == everyLane;
    }

    __m128 value;
};

// Two doubles side by side, and the operations the kernels need of them. A comparison gives a
// mask: all bits set in the lanes where it holds.
struct Sse2Lanes
{
    static constexpr int width = 2;

    Sse2Lanes() = default;
    Sse2Lanes (__m128d lanes) noexcept : value (lanes) {}
    explicit Sse2Lanes (double x) noexcept : value (_mm_set1_pd (x)) {}
    static Sse2Lanes load (const double* from) noexcept { return _mm_loadu_pd (from); }
    void store (double* to) const noexcept { _mm_storeu_pd (to, value); }

    bool allTrue() const noexcept { return _mm_movemask_pd (value) == 3; }
    NarrowedLanes<width> narrowed() const noexcept { return { _mm_cvtpd_ps (value) }; }

    __m128d value;
};

Sse2Lanes operator+ (Sse2Lanes a, Sse2Lanes b) noexcept  { return _mm_add_pd (a.value, b.value); }
Sse2Lanes operator- (Sse2Lanes a, Sse2Lanes b) noexcept  { return _mm_sub_pd (a.value, b.value); }
Sse2Lanes operator* (Sse2Lanes a, Sse2Lanes b) noexcept  { return _mm_mul_pd (a.value, b.value); }
Sse2Lanes operator/ (Sse2Lanes a, Sse2Lanes b) noexcept  { return _mm_div_pd (a.value, b.value); }
Sse2Lanes operator& (Sse2Lanes a, Sse2Lanes b) noexcept  { return _mm_and_pd (a.value, b.value); }
Sse2Lanes operator>= (Sse2Lanes a, Sse2Lanes b) noexcept { return _mm_cmpge_pd (a.value, b.value); }
Sse2Lanes operator> (Sse2Lanes a, Sse2Lanes b) noexcept  { return _mm_cmpgt_pd (a.value, b.value); }
Sse2Lanes operator< (Sse2Lanes a, Sse2Lanes b) noexcept  { return _mm_cmplt_pd (a.value, b.value); }
Sse2Lanes abs (Sse2Lanes a) noexcept                     { return _mm_andnot_pd (_mm_set1_pd (-0.0), a.value); }
Sse2Lanes multiplyAdd (Sse2Lanes a, Sse2Lanes b, Sse2Lanes c) noexcept { return a * b + c; }

Sse2Lanes negatedWhereOdd (Sse2Lanes y, Sse2Lanes q) noexcept
{
    return _mm_xor_pd (y.value, _mm_castsi128_pd (_mm_slli_epi64 (_mm_castpd_si128 (q.value), 63)));
}

// SSE2 has no floor: the rare sample that wraps a phase is wrapped one lane at a time.
Sse2Lanes wrappedPhase (Sse2Lanes next) noexcept
{
    if (((next > Sse2Lanes (0.0)) & (next < Sse2Lanes (1.0))).allTrue())
        return next;

    alignas (16) double lanes[Sse2Lanes::width];
    next.store (lanes);

    for (auto& lane : lanes)
        lane = wrappedPhase (lane);

    return Sse2Lanes::load (lanes);
}
#endif

#if BRULK_AVX2
// Four doubles side by side, as Sse2Lanes are two, in functions compiled for AVX2.
struct Avx2Lanes
{
    static constexpr int width = 4;

    Avx2Lanes() = default;
    BRULK_AVX2_FUNCTION Avx2Lanes (__m256d lanes) noexcept : value (lanes) {}
    BRULK_AVX2_FUNCTION explicit Avx2Lanes (double x) noexcept : value (_mm256_set1_pd (x)) {}
    BRULK_AVX2_FUNCTION static Avx2Lanes load (const double* from) noexcept { return _mm256_loadu_pd (from); }
    BRULK_AVX2_FUNCTION void store (double* to) const noexcept { _mm256_storeu_pd (to, value); }

    BRULK_AVX2_FUNCTION bool allTrue() const noexcept { return _mm256_movemask_pd (value) == 15; }
    BRULK_AVX2_FUNCTION NarrowedLanes<width> narrowed() const noexcept { return { _mm256_cvtpd_ps (value) }; }

    __m256d value;
};

BRULK_AVX2_FUNCTION Avx2Lanes operator+ (Avx2Lanes a, Avx2Lanes b) noexcept  { return _mm256_add_pd (a.value, b.value); }
BRULK_AVX2_FUNCTION Avx2Lanes operator- (Avx2Lanes a, Avx2Lanes b) noexcept  { return _mm256_sub_pd (a.value, b.value); }
BRULK_AVX2_FUNCTION Avx2Lanes operator* (Avx2Lanes a, Avx2Lanes b) noexcept  { return _mm256_mul_pd (a.value, b.value); }
BRULK_AVX2_FUNCTION Avx2Lanes operator/ (Avx2Lanes a, Avx2Lanes b) noexcept  { return _mm256_div_pd (a.value, b.value); }
BRULK_AVX2_FUNCTION Avx2Lanes operator& (Avx2Lanes a, Avx2Lanes b) noexcept  { return _mm256_and_pd (a.value, b.value); }
BRULK_AVX2_FUNCTION Avx2Lanes operator>= (Avx2Lanes a, Avx2Lanes b) noexcept { return _mm256_cmp_pd (a.value, b.value, _CMP_GE_OQ); }
BRULK_AVX2_FUNCTION Avx2Lanes operator< (Avx2Lanes a, Avx2Lanes b) noexcept  { return _mm256_cmp_pd (a.value, b.value, _CMP_LT_OQ); }
BRULK_AVX2_FUNCTION Avx2Lanes abs (Avx2Lanes a) noexcept                     { return _mm256_andnot_pd (_mm256_set1_pd (-0.0), a.value); }
BRULK_AVX2_FUNCTION Avx2Lanes multiplyAdd (Avx2Lanes a, Avx2Lanes b, Avx2Lanes c) noexcept { return _mm256_fmadd_pd (a.value, b.value, c.value); }

BRULK_AVX2_FUNCTION Avx2Lanes negatedWhereOdd (Avx2Lanes y, Avx2Lanes q) noexcept
{
    return _mm256_xor_pd (y.value, _mm256_castsi256_pd (_mm256_slli_epi64 (_mm256_castpd_si256 (q.value), 63)));
}

// The sum minus its floor in every lane: inside (0, 1) the floor is 0 and the sum stays as it is.
BRULK_AVX2_FUNCTION Avx2Lanes wrappedPhase (Avx2Lanes next) noexcept
{
    return _mm256_sub_pd (next.value, _mm256_floor_pd (next.value));
}
#endif

#if BRULK_AVX2
// Eight doubles side by side, in functions compiled for AVX-512. A comparison gives one bit per lane.
struct Avx512Mask
{
    BRULK_AVX512_FUNCTION bool allTrue() const noexcept { return bits == 0xff; }

    __mmask8 bits;
};

BRULK_AVX512_FUNCTION Avx512Mask operator& (Avx512Mask a, Avx512Mask b) noexcept { return { (__mmask8) (a.bits & b.bits) }; }

// Eight floats narrowed from doubles.
struct NarrowedAvx512Lanes
{
    BRULK_AVX512_FUNCTION void store (float* to) const noexcept { _mm256_storeu_ps (to, value); }

    BRULK_AVX512_FUNCTION bool equals (NarrowedAvx512Lanes other) const noexcept
    {
        return _mm256_movemask_ps (_mm256_cmp_ps (value, other.value, _CMP_EQ_OQ)) == 0xff;
    }

    __m256 value;
};

struct Avx512Lanes
{
    static constexpr int width = 8;

    Avx512Lanes() = default;
    BRULK_AVX512_FUNCTION Avx512Lanes (__m512d lanes) noexcept : value (lanes) {}
    BRULK_AVX512_FUNCTION explicit Avx512Lanes (double x) noexcept : value (_mm512_set1_pd (x)) {}
    BRULK_AVX512_FUNCTION static Avx512Lanes load (const double* from) noexcept { return _mm512_loadu_pd (from); }

    BRULK_AVX512_FUNCTION NarrowedAvx512Lanes narrowed() const noexcept { return { _mm512_cvtpd_ps (value) }; }

    __m512d value;
};

BRULK_AVX512_FUNCTION Avx512Lanes operator+ (Avx512Lanes a, Avx512Lanes b) noexcept  { return _mm512_add_pd (a.value, b.value); }
BRULK_AVX512_FUNCTION Avx512Lanes operator- (Avx512Lanes a, Avx512Lanes b) noexcept  { return _mm512_sub_pd (a.value, b.value); }
BRULK_AVX512_FUNCTION Avx512Lanes operator* (Avx512Lanes a, Avx512Lanes b) noexcept  { return _mm512_mul_pd (a.value, b.value); }
BRULK_AVX512_FUNCTION Avx512Mask operator>= (Avx512Lanes a, Avx512Lanes b) noexcept  { return { _mm512_cmp_pd_mask (a.value, b.value, _CMP_GE_OQ) }; }
BRULK_AVX512_FUNCTION Avx512Mask operator< (Avx512Lanes a, Avx512Lanes b) noexcept   { return { _mm512_cmp_pd_mask (a.value, b.value, _CMP_LT_OQ) }; }
BRULK_AVX512_FUNCTION Avx512Lanes abs (Avx512Lanes a) noexcept                      { return _mm512_abs_pd (a.value); }
BRULK_AVX512_FUNCTION Avx512Lanes multiplyAdd (Avx512Lanes a, Avx512Lanes b, Avx512Lanes c) noexcept { return _mm512_fmadd_pd (a.value, b.value, c.value); }

BRULK_AVX512_FUNCTION Avx512Lanes negatedWhereOdd (Avx512Lanes y, Avx512Lanes q) noexcept
{
    return _mm512_castsi512_pd (_mm512_xor_si512 (_mm512_castpd_si512 (y.value), _mm512_slli_epi64 (_mm512_castpd_si512 (q.value), 63)));
}
#endif

//==============================================================================
// sin (2 pi p) for a phase p, narrowed to single precision: exactly (float) std::sin (2 pi p). The
// angle x = 2 pi p (rounded as the library's argument is) loses the multiple k pi nearest it (k is
// 2p rounded, 0, 1 or 2), which leaves r with |r| <= pi/2 and sin x = (-1)^k sin r. The high part of
// k pi is exact and so is its subtraction (the two lie within a factor of two of each other); the
// low part adds an error far below that of r's own rounding. The Taylor series of sin r up to r^17
// then gives the sine to within 2^-44 of its magnitude. When every value within a wider margin
// (2^-40) around it narrows to the same float, the library's faithfully rounded result narrows to
// that float too; otherwise (about one phase in forty thousand) the library is asked.
constexpr double twoPi = 6.283185307179586476925286766559;
constexpr double piHigh = 3.141592653589793116;                     // pi rounded to a double: twoPi / 2
constexpr double piLow = 1.2246467991473532e-16;                    // pi - piHigh, to within 2^-106
constexpr double relativeMargin = 1.0 / 1099511627776.0;            // 2^-40
constexpr double absoluteMargin = 1.0 / 1180591620717411303424.0;   // 2^-70
constexpr double roundingShift = 6755399441055744.0;                // 1.5 * 2^52: adding it rounds to an integer

// The odd Taylor coefficients of sin, from r^3 to r^17.
constexpr double sine3 = -1.0 / 6.0, sine5 = 1.0 / 120.0, sine7 = -1.0 / 5040.0, sine9 = 1.0 / 362880.0,
                 sine11 = -1.0 / 39916800.0, sine13 = 1.0 / 6227020800.0, sine15 = -1.0 / 1307674368000.0,
                 sine17 = 1.0 / 355687428096000.0;

// sin r for |r| <= pi/2. The series is summed in pairs (Estrin's scheme), so that its steps depend
// on one another less than one after the other would and neighbouring values overlap.
template <typename Value>
BRULK_KERNEL_STEP Value sineOfRest (const Value& r) noexcept
{
    const auto r2 = r * r;
    const auto r4 = r2 * r2;
    const auto low = multiplyAdd (r4, multiplyAdd (r2, Value (sine9), Value (sine7)), multiplyAdd (r2, Value (sine5), Value (sine3)));
    const auto high = multiplyAdd (r4, multiplyAdd (r2, Value (sine17), Value (sine15)), multiplyAdd (r2, Value (sine13), Value (sine11)));
    return multiplyAdd (r, r2 * multiplyAdd (r4 * r4, high, low), r);
}

// sin x for x = 2 pi p, by the steps above; written once for a single double and for lanes of them.
template <typename Value>
BRULK_KERNEL_STEP Value sineOfAngle (const Value& phase, const Value& x) noexcept
{
    const auto shifted = multiplyAdd (phase, Value (2.0), Value (roundingShift));
    const auto k = shifted - Value (roundingShift);
    const auto r = multiplyAdd (k, Value (-piLow), multiplyAdd (k, Value (-piHigh), x));
    return negatedWhereOdd (sineOfRest (r), shifted);
}

// How far either side of the evaluated sine the true one may lie, with room to spare.
template <typename Value>
BRULK_KERNEL_STEP Value marginAround (const Value& sine) noexcept
{
    using std::abs;
    return multiplyAdd (abs (sine), Value (relativeMargin), Value (absoluteMargin));
}

BRULK_KERNEL_STEP float sineOfOnePhase (double phase) noexcept
{
    const auto x = twoPi * phase;

    if (! (phase >= 0.0 && phase < 1.0))
        return (float) std::sin (x);

    const auto y = sineOfAngle (phase, x);
    const auto margin = marginAround (y);
    const auto below = (float) (y - margin);

    return exactlyEqual (below, (float) (y + margin)) ? below : (float) std::sin (x);
}

#if BRULK_SSE2
// A lane's width of sines at a time, by the steps of sineOfOnePhase on every lane. Returns false,
// leaving all of them to sineOfOnePhase, when a phase lies outside [0, 1) or a sine is too close to
// a rounding boundary.
template <typename Lanes>
BRULK_KERNEL_STEP bool sinesInLanes (const double* phases, float* sines) noexcept
{
    const auto phase = Lanes::load (phases);
    const auto inRange = (phase >= Lanes (0.0)) & (phase < Lanes (1.0));

    // A phase out of range gives a value that is not used.
    const auto y = sineOfAngle (phase, Lanes (twoPi) * phase);
    const auto margin = marginAround (y);
    const auto below = (y - margin).narrowed();
    below.store (sines);

    return inRange.allTrue() && below.equals ((y + margin).narrowed());
}

// Sines a lane's width at a time; the groups of lanes left unsettled are finished one sine at a time
// after each round of groups, so that the loop makes no calls and keeps its constants in registers.
// Returns how many sines were formed.
template <typename Lanes>
BRULK_KERNEL_STEP int sinesInGroups (const double* phases, float* sines, int length) noexcept
{
    constexpr int width = Lanes::width, groupsPerRound = 64;
    std::array<int, groupsPerRound> unsettled;
    int i = 0;

    while (i + width <= length)
    {
        const auto groups = std::min ((length - i) / width, groupsPerRound);
        int count = 0;

        for (int group = 0; group < groups; ++group)
        {
            const auto first = i + width * group;
            unsettled[(size_t) count] = first;
            count += sinesInLanes<Lanes> (phases + first, sines + first) ? 0 : 1;
        }

        for (int k = 0; k < count; ++k)
            for (int j = unsettled[(size_t) k]; j < unsettled[(size_t) k] + width; ++j)
                sines[j] = sineOfOnePhase (phases[j]);

        i += width * groups;
    }

    return i;
}
#endif

#if BRULK_AVX2
BRULK_AVX512_FUNCTION int sinesInAvx512Lanes (const double* phases, float* sines, int length) noexcept
{
    return sinesInGroups<Avx512Lanes> (phases, sines, length);
}

BRULK_AVX2_FUNCTION int sinesInAvx2Lanes (const double* phases, float* sines, int length) noexcept
{
    return sinesInGroups<Avx2Lanes> (phases, sines, length);
}
#endif

//==============================================================================
// Each oscillator's row of values in lanes.
template <typename Lanes, size_t perRow>
BRULK_KERNEL_STEP auto rowLanes (const GroupValues& values) noexcept
{
    std::array<std::array<Lanes, perRow>, oscillatorsPerVoice> lanes;

    for (size_t k = 0; k < lanes.size(); ++k)
        for (size_t j = 0; j < perRow; ++j)
            lanes[k][j] = Lanes::load (values[k].data() + j * (size_t) Lanes::width);

    return lanes;
}

// A group's phases in lanes: each oscillator's row of voices in as many lanes as it takes. The
// oscillators advance side by side, so that their sums, which depend on the sample before, overlap.
// A step is the fixed one, or the sample's frequency over the rate. The rows are taken by value:
// the loop's stores then cannot be taken to change where they point.
template <typename Lanes, int voices, bool fixedSteps>
BRULK_KERNEL_STEP void runPhasesInLanes (GroupValues& phases, const GroupValues& fixedStep, GroupConstRows frequencies,
                                         double sampleRate, GroupRows rows, int length) noexcept
{
    constexpr size_t perRow = voices / Lanes::width;
    auto lanes = rowLanes<Lanes, perRow> (phases);
    const auto fixedLanes = rowLanes<Lanes, perRow> (fixedStep);
    const Lanes rate { sampleRate };

    for (int i = 0; i < length; ++i)
    {
        for (size_t k = 0; k < lanes.size(); ++k)
        {
            for (size_t j = 0; j < perRow; ++j)
            {
                const auto at = (size_t) (i * voices) + j * Lanes::width;
                lanes[k][j].store (rows[k] + at);
                lanes[k][j] = wrappedPhase (lanes[k][j] + (fixedSteps ? fixedLanes[k][j] : Lanes::load (frequencies[k] + at) / rate));
            }
        }
    }

    for (size_t k = 0; k < lanes.size(); ++k)
        for (size_t j = 0; j < perRow; ++j)
            lanes[k][j].store (phases[k].data() + j * (size_t) Lanes::width);
}

// One value per oscillator of a voice.
using VoiceValues = std::array<double, oscillatorsPerVoice>;

// A voice's values of its oscillators side by side, in as many lanes as they take.
template <typename Lanes>
BRULK_KERNEL_STEP auto voiceLanes (const VoiceValues& values) noexcept
{
    std::array<Lanes, oscillatorsPerVoice / Lanes::width> lanes;

    for (size_t j = 0; j < lanes.size(); ++j)
        lanes[j] = Lanes::load (values.data() + j * (size_t) Lanes::width);

    return lanes;
}

// The values of voice 0 in each oscillator's row, at index at.
BRULK_KERNEL_STEP VoiceValues voiceValuesAt (const GroupConstRows& rows, size_t at) noexcept
{
    return { rows[0][at], rows[1][at], rows[2][at], rows[3][at] };
}

// One voice's phases in lanes: its four oscillators side by side, in as many lanes as they take.
template <typename Lanes, bool fixedSteps>
BRULK_KERNEL_STEP void runVoicePhasesInLanes (GroupValues& phases, const GroupValues& fixedStep, GroupConstRows frequencies,
                                              double sampleRate, GroupRows rows, int length) noexcept
{
    constexpr size_t width = Lanes::width;
    auto lanes = voiceLanes<Lanes> ({ phases[0][0], phases[1][0], phases[2][0], phases[3][0] });
    const auto fixedLanes = voiceLanes<Lanes> ({ fixedStep[0][0], fixedStep[1][0], fixedStep[2][0], fixedStep[3][0] });
    const Lanes rate { sampleRate };
    VoiceValues now;

    for (int i = 0; i < length; ++i)
    {
        const auto frequencyLanes = voiceLanes<Lanes> (fixedSteps ? VoiceValues {} : voiceValuesAt (frequencies, (size_t) i));

        for (size_t j = 0; j < lanes.size(); ++j)
        {
            lanes[j].store (now.data() + j * width);
            lanes[j] = wrappedPhase (lanes[j] + (fixedSteps ? fixedLanes[j] : frequencyLanes[j] / rate));
        }

        for (size_t k = 0; k < now.size(); ++k)
            rows[k][i] = now[k];
    }

    for (size_t j = 0; j < lanes.size(); ++j)
        lanes[j].store (now.data() + j * width);

    for (size_t k = 0; k < now.size(); ++k)
        phases[k][0] = now[k];
}

#if BRULK_AVX2
template <bool fixedSteps>
BRULK_AVX2_FUNCTION void runVoicePhasesInAvx2Lanes (GroupValues& phases, const GroupValues& fixedStep, const GroupConstRows& frequencies,
                                                    double sampleRate, const GroupRows& rows, int length) noexcept
{
    runVoicePhasesInLanes<Avx2Lanes, fixedSteps> (phases, fixedStep, frequencies, sampleRate, rows, length);
}
#endif

#if BRULK_AVX2
template <bool fixedSteps>
BRULK_AVX2_FUNCTION void runPhasesInAvx2Lanes (GroupValues& phases, const GroupValues& fixedStep, const GroupConstRows& frequencies,
                                               double sampleRate, const GroupRows& rows, int length) noexcept
{
    runPhasesInLanes<Avx2Lanes, maxGroupVoices, fixedSteps> (phases, fixedStep, frequencies, sampleRate, rows, length);
}
#endif

// The widest lanes that the path offers and a row of the group's voices fills; a voice alone takes
// its oscillators side by side instead.
template <int voices, bool fixedSteps>
void runPhasesOnAPath (GroupValues& phases, const GroupValues& fixedStep, const GroupConstRows& frequencies,
                       double sampleRate, const GroupRows& rows, int length) noexcept
{
    if constexpr (voices == 1)
    {
       #if BRULK_AVX2
        if (mayTakeVectorPath (VectorPath::avx2))
            return runVoicePhasesInAvx2Lanes<fixedSteps> (phases, fixedStep, frequencies, sampleRate, rows, length);
       #endif

       #if BRULK_SSE2
        if (mayTakeVectorPath (VectorPath::sse2))
            return runVoicePhasesInLanes<Sse2Lanes, fixedSteps> (phases, fixedStep, frequencies, sampleRate, rows, length);
       #endif
    }

   #if BRULK_AVX2
    if constexpr (voices % Avx2Lanes::width == 0)
        if (mayTakeVectorPath (VectorPath::avx2))
            return runPhasesInAvx2Lanes<fixedSteps> (phases, fixedStep, frequencies, sampleRate, rows, length);
   #endif

   #if BRULK_SSE2
    if constexpr (voices % Sse2Lanes::width == 0)
        if (mayTakeVectorPath (VectorPath::sse2))
            return runPhasesInLanes<Sse2Lanes, voices, fixedSteps> (phases, fixedStep, frequencies, sampleRate, rows, length);
   #endif

    runPhasesInLanes<ScalarLane, voices, fixedSteps> (phases, fixedStep, frequencies, sampleRate, rows, length);
}

template <bool fixedSteps>
void runPhasesOfGroup (int voices, GroupValues& phases, const GroupValues& fixedStep, const GroupConstRows& frequencies,
                       double sampleRate, const GroupRows& rows, int length) noexcept
{
    switch (voices)
    {
        case 4:  return runPhasesOnAPath<4, fixedSteps> (phases, fixedStep, frequencies, sampleRate, rows, length);
        case 2:  return runPhasesOnAPath<2, fixedSteps> (phases, fixedStep, frequencies, sampleRate, rows, length);
        default: return runPhasesOnAPath<1, fixedSteps> (phases, fixedStep, frequencies, sampleRate, rows, length);
    }
}
} // namespace

//==============================================================================
float sineOfPhase (double phase) noexcept
{
    return sineOfOnePhase (phase);
}

void sinesOfPhases (const double* phases, float* sines, int length) noexcept
{
    int i = 0;

   #if BRULK_AVX2
    if (mayTakeVectorPath (VectorPath::avx512))
        i = sinesInAvx512Lanes (phases, sines, length);

    if (mayTakeVectorPath (VectorPath::avx2))
        i += sinesInAvx2Lanes (phases + i, sines + i, length - i);
   #endif

   #if BRULK_SSE2
    if (mayTakeVectorPath (VectorPath::sse2))
        i += sinesInGroups<Sse2Lanes> (phases + i, sines + i, length - i);
   #endif

    for (; i < length; ++i)
        sines[i] = sineOfOnePhase (phases[i]);
}

void runPhases (int voices, GroupValues& phases, const GroupValues& step, const GroupRows& rows, int length) noexcept
{
    runPhasesOfGroup<true> (voices, phases, step, {}, 1.0, rows, length);
}

void runPhases (int voices, GroupValues& phases, const GroupConstRows& frequencies, double sampleRate,
                const GroupRows& rows, int length) noexcept
{
    runPhasesOfGroup<false> (voices, phases, {}, frequencies, sampleRate, rows, length);
}
