#include "OscillatorKernels.h"

#include "ExactlyEqual.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>

#if defined (__x86_64__) || defined (_M_X64)
 #include <emmintrin.h>
 #define BRULK_SSE2 1
#else
 #define BRULK_SSE2 0
#endif

// GCC and Clang compile the AVX2 path in functions of its own, for AVX2 alone.
#if BRULK_SSE2 && (defined (__GNUC__) || defined (__clang__))
 #include <immintrin.h>
 #define BRULK_AVX2 1
 #define BRULK_AVX2_FUNCTION __attribute__ ((target ("avx2")))
#else
 #define BRULK_AVX2 0
#endif

// A kernel's steps are inlined into the function of their vector path in every build, optimised or
// not: code compiled for AVX2 and code that is not pass an AVX2 register differently, so no call
// between them may take or return one.
#if defined (__GNUC__) || defined (__clang__)
 #define BRULK_KERNEL_STEP inline __attribute__ ((always_inline))
#else
 #define BRULK_KERNEL_STEP __forceinline
#endif

namespace
{
std::atomic<VectorPath> widestPath { VectorPath::avx2 };

#if BRULK_AVX2
const bool processorHasAvx2 = []
{
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx2") != 0;
}();
#endif

[[maybe_unused]] bool mayTake (VectorPath path) noexcept
{
   #if BRULK_AVX2
    if (path == VectorPath::avx2 && ! processorHasAvx2)
        return false;
   #endif

    return widestPath.load (std::memory_order_relaxed) >= path;
}

//==============================================================================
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

    Sse2Lanes (__m128d lanes) noexcept : value (lanes) {}
    explicit Sse2Lanes (double x) noexcept : value (_mm_set1_pd (x)) {}
    static Sse2Lanes load (const double* from) noexcept { return _mm_loadu_pd (from); }

    // The two adjacent doubles at each lane's address: the first ones side by side, and the second.
    static std::pair<Sse2Lanes, Sse2Lanes> loadPairs (const std::array<const double*, width>& at) noexcept
    {
        const auto lane0 = _mm_loadu_pd (at[0]), lane1 = _mm_loadu_pd (at[1]);
        return { _mm_unpacklo_pd (lane0, lane1), _mm_unpackhi_pd (lane0, lane1) };
    }

    // The bits of each lane as an integer.
    std::array<int64_t, width> bits() const noexcept
    {
        const auto integers = _mm_castpd_si128 (value);
        return { _mm_cvtsi128_si64 (integers), _mm_cvtsi128_si64 (_mm_unpackhi_epi64 (integers, integers)) };
    }

    bool allTrue() const noexcept { return _mm_movemask_pd (value) == 3; }
    NarrowedLanes<width> narrowed() const noexcept { return { _mm_cvtpd_ps (value) }; }

    __m128d value;
};

Sse2Lanes operator+ (Sse2Lanes a, Sse2Lanes b) noexcept  { return _mm_add_pd (a.value, b.value); }
Sse2Lanes operator- (Sse2Lanes a, Sse2Lanes b) noexcept  { return _mm_sub_pd (a.value, b.value); }
Sse2Lanes operator* (Sse2Lanes a, Sse2Lanes b) noexcept  { return _mm_mul_pd (a.value, b.value); }
Sse2Lanes operator& (Sse2Lanes a, Sse2Lanes b) noexcept  { return _mm_and_pd (a.value, b.value); }
Sse2Lanes operator>= (Sse2Lanes a, Sse2Lanes b) noexcept { return _mm_cmpge_pd (a.value, b.value); }
Sse2Lanes operator< (Sse2Lanes a, Sse2Lanes b) noexcept  { return _mm_cmplt_pd (a.value, b.value); }
Sse2Lanes abs (Sse2Lanes a) noexcept                     { return _mm_andnot_pd (_mm_set1_pd (-0.0), a.value); }
#endif

#if BRULK_AVX2
// Four doubles side by side, as Sse2Lanes are two, in functions compiled for AVX2.
struct Avx2Lanes
{
    static constexpr int width = 4;

    BRULK_AVX2_FUNCTION Avx2Lanes (__m256d lanes) noexcept : value (lanes) {}
    BRULK_AVX2_FUNCTION explicit Avx2Lanes (double x) noexcept : value (_mm256_set1_pd (x)) {}
    BRULK_AVX2_FUNCTION static Avx2Lanes load (const double* from) noexcept { return _mm256_loadu_pd (from); }
    BRULK_AVX2_FUNCTION void store (double* to) const noexcept { _mm256_storeu_pd (to, value); }

    // Lane k from or to rows[k][i].
    BRULK_AVX2_FUNCTION static Avx2Lanes loadColumn (const FourConstRows& rows, int i) noexcept
    {
        return _mm256_set_pd (rows[3][i], rows[2][i], rows[1][i], rows[0][i]);
    }

    BRULK_AVX2_FUNCTION void storeColumn (const FourRows& rows, int i) const noexcept
    {
        const auto low = _mm256_castpd256_pd128 (value), high = _mm256_extractf128_pd (value, 1);
        _mm_storel_pd (rows[0] + i, low);
        _mm_storeh_pd (rows[1] + i, low);
        _mm_storel_pd (rows[2] + i, high);
        _mm_storeh_pd (rows[3] + i, high);
    }

    // Lanes 0 and 2 are loaded into one register, 1 and 3 into another; unpacking puts them in order.
    // The lanes are made here: the pair, made from bare registers, would take them in code that is
    // not compiled for AVX2.
    BRULK_AVX2_FUNCTION static std::pair<Avx2Lanes, Avx2Lanes> loadPairs (const std::array<const double*, width>& at) noexcept
    {
        const auto lanes02 = _mm256_insertf128_pd (_mm256_castpd128_pd256 (_mm_loadu_pd (at[0])), _mm_loadu_pd (at[2]), 1);
        const auto lanes13 = _mm256_insertf128_pd (_mm256_castpd128_pd256 (_mm_loadu_pd (at[1])), _mm_loadu_pd (at[3]), 1);
        return { Avx2Lanes (_mm256_unpacklo_pd (lanes02, lanes13)), Avx2Lanes (_mm256_unpackhi_pd (lanes02, lanes13)) };
    }

    BRULK_AVX2_FUNCTION std::array<int64_t, width> bits() const noexcept
    {
        const auto integers = _mm256_castpd_si256 (value);
        const auto low = _mm256_castsi256_si128 (integers), high = _mm256_extracti128_si256 (integers, 1);
        return { _mm_cvtsi128_si64 (low), _mm_extract_epi64 (low, 1), _mm_cvtsi128_si64 (high), _mm_extract_epi64 (high, 1) };
    }

    BRULK_AVX2_FUNCTION bool allTrue() const noexcept { return _mm256_movemask_pd (value) == 15; }
    BRULK_AVX2_FUNCTION NarrowedLanes<width> narrowed() const noexcept { return { _mm256_cvtpd_ps (value) }; }

    __m256d value;
};

BRULK_AVX2_FUNCTION Avx2Lanes operator+ (Avx2Lanes a, Avx2Lanes b) noexcept  { return _mm256_add_pd (a.value, b.value); }
BRULK_AVX2_FUNCTION Avx2Lanes operator- (Avx2Lanes a, Avx2Lanes b) noexcept  { return _mm256_sub_pd (a.value, b.value); }
BRULK_AVX2_FUNCTION Avx2Lanes operator* (Avx2Lanes a, Avx2Lanes b) noexcept  { return _mm256_mul_pd (a.value, b.value); }
BRULK_AVX2_FUNCTION Avx2Lanes operator& (Avx2Lanes a, Avx2Lanes b) noexcept  { return _mm256_and_pd (a.value, b.value); }
BRULK_AVX2_FUNCTION Avx2Lanes operator>= (Avx2Lanes a, Avx2Lanes b) noexcept { return _mm256_cmp_pd (a.value, b.value, _CMP_GE_OQ); }
BRULK_AVX2_FUNCTION Avx2Lanes operator< (Avx2Lanes a, Avx2Lanes b) noexcept  { return _mm256_cmp_pd (a.value, b.value, _CMP_LT_OQ); }
BRULK_AVX2_FUNCTION Avx2Lanes operator> (Avx2Lanes a, Avx2Lanes b) noexcept  { return _mm256_cmp_pd (a.value, b.value, _CMP_GT_OQ); }
BRULK_AVX2_FUNCTION Avx2Lanes abs (Avx2Lanes a) noexcept                     { return _mm256_andnot_pd (_mm256_set1_pd (-0.0), a.value); }
#endif

//==============================================================================
// sin (2 pi p) for a phase p, narrowed to single precision: exactly (float) std::sin (2 pi p). The
// angle x = 2 pi p (rounded as the library's argument is) is split into the nearest of 256 table
// angles a and a small rest d; sin (a + d) = sin a cos d + cos a sin d with short series for d gives
// the sine to within about 2^-45 of its magnitude. When every value within a far wider margin
// (2^-32) around it narrows to the same float, the library's faithfully rounded result narrows to
// that float too; otherwise (about one phase in a hundred) the library is asked.
constexpr double twoPi = 6.283185307179586476925286766559;
constexpr int tableSize = 256;
constexpr double relativeMargin = 1.0 / 4294967296.0;              // 2^-32
constexpr double absoluteMargin = 1.0 / 1180591620717411303424.0; // 2^-70
constexpr double roundingShift = 6755399441055744.0;               // 1.5 * 2^52: adding it rounds to an integer
constexpr int64_t tableIndexBits = 0x1ff;                          // wide enough for the index 256

// 2 pi split so that i * twoPiHigh / tableSize is exact for every index i.
constexpr double twoPiHigh = 6.2831853069365025;   // the leading 33 bits of 2 pi
constexpr double twoPiLow = 2.430840202602477e-10;  // 2 pi - twoPiHigh, to within 2^-86

// The vector paths read high and low, and sine and cosine, as adjacent pairs.
struct Angle
{
    double high, low, sine, cosine;
};

// The table angle i * 2 pi / 256 as an exact high part and a rounded low part, with its sine and
// cosine to within a few units in the last place; the quarter turns are exact.
const std::array<Angle, tableSize + 1> angles = []
{
    std::array<Angle, tableSize + 1> table {};

    for (int i = 0; i <= tableSize; ++i)
    {
        auto& angle = table[(size_t) i];
        angle.high = i * twoPiHigh / tableSize;
        angle.low = i * twoPiLow / tableSize;
        angle.sine = std::sin (angle.high) + std::cos (angle.high) * angle.low;
        angle.cosine = std::cos (angle.high) - std::sin (angle.high) * angle.low;

        if (i % (tableSize / 4) == 0)
        {
            const int quarter = i / (tableSize / 4);
            angle.sine = quarter == 1 ? 1.0 : quarter == 3 ? -1.0 : 0.0;
            angle.cosine = quarter == 0 || quarter == 4 ? 1.0 : quarter == 2 ? -1.0 : 0.0;
        }
    }

    return table;
}();

// The table angle nearest a phase in [0, 1), from the bits of phase * tableSize + roundingShift.
BRULK_KERNEL_STEP const Angle& nearestAngle (int64_t shiftedPhaseBits) noexcept
{
    return angles[(size_t) (shiftedPhaseBits & tableIndexBits)];
}

// sin (a + d) for x = a + d, from the table angle a's parts, sine and cosine. The steps below, and
// those of marginAround, are written once for a single double and for lanes of them alike.
template <typename Value>
BRULK_KERNEL_STEP Value sineNearAngle (const Value& x, const Value& high, const Value& low,
                                       const Value& sine, const Value& cosine) noexcept
{
    // |d| <= pi / 256: the series below stop where their next terms fall under 1e-17.
    const auto d = (x - high) - low;
    const auto d2 = d * d;
    const auto sineOfRest = d + d * (d2 * (Value (-1.0 / 6.0) + d2 * Value (1.0 / 120.0)));
    const auto cosineOfRest = Value (1.0) + d2 * (Value (-0.5) + d2 * Value (1.0 / 24.0));
    return sine * cosineOfRest + cosine * sineOfRest;
}

// How far either side of the evaluated sine the true one may lie, with room to spare.
template <typename Value>
BRULK_KERNEL_STEP Value marginAround (const Value& sine) noexcept
{
    using std::abs;
    return abs (sine) * Value (relativeMargin) + Value (absoluteMargin);
}

BRULK_KERNEL_STEP float sineOfOnePhase (double phase) noexcept
{
    const auto x = twoPi * phase;

    if (! (phase >= 0.0 && phase < 1.0))
        return (float) std::sin (x);

    const auto shifted = phase * tableSize + roundingShift;
    int64_t shiftedBits;
    std::memcpy (&shiftedBits, &shifted, sizeof (shiftedBits));
    const auto& angle = nearestAngle (shiftedBits);

    const auto y = sineNearAngle (x, angle.high, angle.low, angle.sine, angle.cosine);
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

    // A phase out of range reads table entry 0; its result is not used.
    const auto shiftedBits = ((phase & inRange) * Lanes (tableSize) + Lanes (roundingShift)).bits();
    std::array<const double*, Lanes::width> highLows, sineCosines;

    for (size_t k = 0; k < shiftedBits.size(); ++k)
    {
        const auto& angle = nearestAngle (shiftedBits[k]);
        highLows[k] = &angle.high;
        sineCosines[k] = &angle.sine;
    }

    const auto [high, low] = Lanes::loadPairs (highLows);
    const auto [sine, cosine] = Lanes::loadPairs (sineCosines);
    const auto y = sineNearAngle (Lanes (twoPi) * phase, high, low, sine, cosine);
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
BRULK_AVX2_FUNCTION int sinesInAvx2Lanes (const double* phases, float* sines, int length) noexcept
{
    return sinesInGroups<Avx2Lanes> (phases, sines, length);
}
#endif

//==============================================================================
BRULK_KERNEL_STEP double nextPhase (double phase, double step) noexcept
{
    const auto next = phase + step;
    return next > 0.0 && next < 1.0 ? next : next - std::floor (next);
}

// Advances each oscillator's phase past sample i: by its fixed step, or by the sample's own.
template <bool fixedSteps>
BRULK_KERNEL_STEP void advancePhases (FourValues& phase, const FourValues& fixedStep, const FourConstRows& steps, int i) noexcept
{
    for (size_t k = 0; k < phase.size(); ++k)
        phase[k] = nextPhase (phase[k], fixedSteps ? fixedStep[k] : steps[k][i]);
}

#if BRULK_AVX2
// The four phases in one register while every new phase stays inside (0, 1), where the plain sums
// are the phases; a sample that wraps any of them is advanced one phase at a time. The rows are
// taken by value: the loop's stores then cannot be taken to change where they point.
template <bool fixedSteps>
BRULK_AVX2_FUNCTION void runPhasesInAvx2Lanes (FourValues& phase, const FourValues& fixedStep, FourConstRows steps,
                                               FourRows phases, int length) noexcept
{
    auto lanes = Avx2Lanes::load (phase.data());
    const auto fixedLanes = Avx2Lanes::load (fixedStep.data());
    const Avx2Lanes zero (0.0), one (1.0);

    for (int i = 0; i < length; ++i)
    {
        lanes.storeColumn (phases, i);
        const auto next = lanes + (fixedSteps ? fixedLanes : Avx2Lanes::loadColumn (steps, i));

        if (((next > zero) & (next < one)).allTrue())
        {
            lanes = next;
            continue;
        }

        lanes.store (phase.data());
        advancePhases<fixedSteps> (phase, fixedStep, steps, i);
        lanes = Avx2Lanes::load (phase.data());
    }

    lanes.store (phase.data());
}
#endif

template <bool fixedSteps>
void runPhasesOnAPath (const std::array<double*, 4>& voicePhases, const FourValues& fixedStep, const FourConstRows& steps,
                       const FourRows& phases, int length) noexcept
{
    FourValues phase { *voicePhases[0], *voicePhases[1], *voicePhases[2], *voicePhases[3] };
    int i = 0;

   #if BRULK_AVX2
    if (mayTake (VectorPath::avx2))
    {
        runPhasesInAvx2Lanes<fixedSteps> (phase, fixedStep, steps, phases, length);
        i = length;
    }
   #endif

    for (; i < length; ++i)
    {
        for (size_t k = 0; k < phase.size(); ++k)
            phases[k][i] = phase[k];

        advancePhases<fixedSteps> (phase, fixedStep, steps, i);
    }

    for (size_t k = 0; k < phase.size(); ++k)
        *voicePhases[k] = phase[k];
}
} // namespace

//==============================================================================
void limitVectorPath (VectorPath widest) noexcept
{
    widestPath.store (widest, std::memory_order_relaxed);
}

float sineOfPhase (double phase) noexcept
{
    return sineOfOnePhase (phase);
}

void sinesOfPhases (const double* phases, float* sines, int length) noexcept
{
    int i = 0;

   #if BRULK_AVX2
    if (mayTake (VectorPath::avx2))
        i = sinesInAvx2Lanes (phases, sines, length);
   #endif

   #if BRULK_SSE2
    if (mayTake (VectorPath::sse2))
        i += sinesInGroups<Sse2Lanes> (phases + i, sines + i, length - i);
   #endif

    for (; i < length; ++i)
        sines[i] = sineOfOnePhase (phases[i]);
}

void runPhases (const std::array<double*, 4>& voicePhases, const FourValues& step, const FourRows& phases, int length) noexcept
{
    runPhasesOnAPath<true> (voicePhases, step, {}, phases, length);
}

void runPhases (const std::array<double*, 4>& voicePhases, const FourConstRows& steps, const FourRows& phases, int length) noexcept
{
    runPhasesOnAPath<false> (voicePhases, {}, steps, phases, length);
}
