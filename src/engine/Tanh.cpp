#include "Tanh.h"

#include "VectorPath.h"
#include "VectorTargets.h"

#include <cstdint>
#include <cstring>
#include <limits>

namespace
{
// The algorithm tells sizes apart by the bit patterns of magnitudes, compared as integers, so that
// its choices do not depend on how the processor treats subnormal numbers.
constexpr int32_t magnitudeMask = 0x7fffffff;
constexpr int32_t infinityBits = 0x7f800000, twentyTwoBits = 0x41b00000, oneBits = 0x3f800000;
constexpr int32_t tanhTinyBits = 0x24000000;     // 2^-55: tanh (x) is x
constexpr int32_t halfLn2Bits = 0x3eb17218;      // above it expm1's argument is reduced
constexpr int32_t threeHalvesLn2Bits = 0x3f851592;
constexpr int32_t expm1TinyBits = 0x33000000;    // 2^-25: expm1 (u) is u

// ln 2 in two parts; the first times a small integer is exact.
constexpr float ln2High = 0x1.62e3p-1f, ln2Low = 0x1.2fefa2p-17f, inverseLn2 = 0x1.715476p+0f;

// The rational approximation's coefficients.
constexpr float q1 = -0x1.111112p-5f, q2 = 0x1.a01a02p-10f, q3 = -0x1.4ce19ap-14f, q4 = 0x1.0cfca8p-18f,
                q5 = -0x1.afdb76p-23f;

// A large number that absorbs a tiny one.
constexpr float huge = 1.0e30f;

//==============================================================================
// One value: the operations the algorithm needs of a lane type, with plain floats, integers and
// bools. Integer arithmetic wraps, as it does in vector lanes.
int32_t bitsOf (float x) noexcept
{
    int32_t bits;
    std::memcpy (&bits, &x, sizeof (bits));
    return bits;
}

float floatOf (int32_t bits) noexcept
{
    float x;
    std::memcpy (&x, &bits, sizeof (x));
    return x;
}

float select (bool where, float a, float b) noexcept     { return where ? a : b; }
int32_t select (bool where, int32_t a, int32_t b) noexcept { return where ? a : b; }
float negated (float x) noexcept                         { return -x; }
float converted (int32_t k) noexcept                     { return (float) k; }

// Towards zero; out of range (or not a number) the lowest integer, as the vector instruction gives.
int32_t truncated (float x) noexcept
{
    constexpr float limit = 0x1p31f;
    return x > -limit && x < limit ? (int32_t) x : std::numeric_limits<int32_t>::min();
}

// y times 2^k, by adding k to its exponent field.
float scaledByPowerOfTwo (float y, int32_t k) noexcept
{
    return floatOf ((int32_t) ((uint32_t) bitsOf (y) + ((uint32_t) k << 23)));
}

float powerOfTwoToMinus (int32_t k) noexcept
{
    return floatOf ((int32_t) ((0x7fu - (uint32_t) k) << 23));
}

#if BRULK_SSE2
//==============================================================================
// Four values side by side, and the same operations on them. A comparison gives a mask: all bits
// set in the lanes where it holds.
struct Floats4
{
    Floats4 (__m128 lanes) noexcept : value (lanes) {}
    explicit Floats4 (float x) noexcept : value (_mm_set1_ps (x)) {}

    __m128 value;
};

struct Ints4
{
    Ints4 (__m128i lanes) noexcept : value (lanes) {}
    explicit Ints4 (int32_t x) noexcept : value (_mm_set1_epi32 (x)) {}

    __m128i value;
};

Floats4 operator+ (Floats4 a, Floats4 b) noexcept { return _mm_add_ps (a.value, b.value); }
Floats4 operator- (Floats4 a, Floats4 b) noexcept { return _mm_sub_ps (a.value, b.value); }
Floats4 operator* (Floats4 a, Floats4 b) noexcept { return _mm_mul_ps (a.value, b.value); }
Floats4 operator/ (Floats4 a, Floats4 b) noexcept { return _mm_div_ps (a.value, b.value); }

Ints4 operator& (Ints4 a, Ints4 b) noexcept  { return _mm_and_si128 (a.value, b.value); }
Ints4 operator| (Ints4 a, Ints4 b) noexcept  { return _mm_or_si128 (a.value, b.value); }
Ints4 operator< (Ints4 a, Ints4 b) noexcept  { return _mm_cmplt_epi32 (a.value, b.value); }
Ints4 operator> (Ints4 a, Ints4 b) noexcept  { return _mm_cmpgt_epi32 (a.value, b.value); }
Ints4 operator== (Ints4 a, Ints4 b) noexcept { return _mm_cmpeq_epi32 (a.value, b.value); }

Ints4 bitsOf (Floats4 x) noexcept   { return _mm_castps_si128 (x.value); }
Floats4 floatOf (Ints4 bits) noexcept { return _mm_castsi128_ps (bits.value); }

Floats4 select (Ints4 where, Floats4 a, Floats4 b) noexcept
{
    const auto mask = _mm_castsi128_ps (where.value);
    return _mm_or_ps (_mm_and_ps (mask, a.value), _mm_andnot_ps (mask, b.value));
}

Ints4 select (Ints4 where, Ints4 a, Ints4 b) noexcept
{
    return _mm_or_si128 (_mm_and_si128 (where.value, a.value), _mm_andnot_si128 (where.value, b.value));
}

Floats4 negated (Floats4 x) noexcept    { return _mm_xor_ps (x.value, _mm_set1_ps (-0.0f)); }
Floats4 converted (Ints4 k) noexcept    { return _mm_cvtepi32_ps (k.value); }
Ints4 truncated (Floats4 x) noexcept    { return _mm_cvttps_epi32 (x.value); }

Floats4 scaledByPowerOfTwo (Floats4 y, Ints4 k) noexcept
{
    return _mm_castsi128_ps (_mm_add_epi32 (_mm_castps_si128 (y.value), _mm_slli_epi32 (k.value, 23)));
}

Floats4 powerOfTwoToMinus (Ints4 k) noexcept
{
    return _mm_castsi128_ps (_mm_slli_epi32 (_mm_sub_epi32 (_mm_set1_epi32 (0x7f), k.value), 23));
}
#endif

#if BRULK_AVX2
//==============================================================================
// Eight values side by side, as Floats4 and Ints4 are four, in functions compiled for AVX2.
struct Floats8
{
    BRULK_AVX2_FUNCTION Floats8 (__m256 lanes) noexcept : value (lanes) {}
    BRULK_AVX2_FUNCTION explicit Floats8 (float x) noexcept : value (_mm256_set1_ps (x)) {}

    __m256 value;
};

struct Ints8
{
    BRULK_AVX2_FUNCTION Ints8 (__m256i lanes) noexcept : value (lanes) {}
    BRULK_AVX2_FUNCTION explicit Ints8 (int32_t x) noexcept : value (_mm256_set1_epi32 (x)) {}

    __m256i value;
};

BRULK_AVX2_FUNCTION Floats8 operator+ (Floats8 a, Floats8 b) noexcept { return _mm256_add_ps (a.value, b.value); }
BRULK_AVX2_FUNCTION Floats8 operator- (Floats8 a, Floats8 b) noexcept { return _mm256_sub_ps (a.value, b.value); }
BRULK_AVX2_FUNCTION Floats8 operator* (Floats8 a, Floats8 b) noexcept { return _mm256_mul_ps (a.value, b.value); }
BRULK_AVX2_FUNCTION Floats8 operator/ (Floats8 a, Floats8 b) noexcept { return _mm256_div_ps (a.value, b.value); }

BRULK_AVX2_FUNCTION Ints8 operator& (Ints8 a, Ints8 b) noexcept  { return _mm256_and_si256 (a.value, b.value); }
BRULK_AVX2_FUNCTION Ints8 operator| (Ints8 a, Ints8 b) noexcept  { return _mm256_or_si256 (a.value, b.value); }
BRULK_AVX2_FUNCTION Ints8 operator< (Ints8 a, Ints8 b) noexcept  { return _mm256_cmpgt_epi32 (b.value, a.value); }
BRULK_AVX2_FUNCTION Ints8 operator> (Ints8 a, Ints8 b) noexcept  { return _mm256_cmpgt_epi32 (a.value, b.value); }
BRULK_AVX2_FUNCTION Ints8 operator== (Ints8 a, Ints8 b) noexcept { return _mm256_cmpeq_epi32 (a.value, b.value); }

BRULK_AVX2_FUNCTION Ints8 bitsOf (Floats8 x) noexcept   { return _mm256_castps_si256 (x.value); }
BRULK_AVX2_FUNCTION Floats8 floatOf (Ints8 bits) noexcept { return _mm256_castsi256_ps (bits.value); }

BRULK_AVX2_FUNCTION Floats8 select (Ints8 where, Floats8 a, Floats8 b) noexcept
{
    return _mm256_blendv_ps (b.value, a.value, _mm256_castsi256_ps (where.value));
}

BRULK_AVX2_FUNCTION Ints8 select (Ints8 where, Ints8 a, Ints8 b) noexcept
{
    return _mm256_blendv_epi8 (b.value, a.value, where.value);
}

BRULK_AVX2_FUNCTION Floats8 negated (Floats8 x) noexcept { return _mm256_xor_ps (x.value, _mm256_set1_ps (-0.0f)); }
BRULK_AVX2_FUNCTION Floats8 converted (Ints8 k) noexcept { return _mm256_cvtepi32_ps (k.value); }
BRULK_AVX2_FUNCTION Ints8 truncated (Floats8 x) noexcept { return _mm256_cvttps_epi32 (x.value); }

BRULK_AVX2_FUNCTION Floats8 scaledByPowerOfTwo (Floats8 y, Ints8 k) noexcept
{
    return _mm256_castsi256_ps (_mm256_add_epi32 (_mm256_castps_si256 (y.value), _mm256_slli_epi32 (k.value, 23)));
}

BRULK_AVX2_FUNCTION Floats8 powerOfTwoToMinus (Ints8 k) noexcept
{
    return _mm256_castsi256_ps (_mm256_slli_epi32 (_mm256_sub_epi32 (_mm256_set1_epi32 (0x7f), k.value), 23));
}
#endif

//==============================================================================
// expm1 (u) for the arguments tanh gives it: 2 |x| for |x| in [1, 22), -2 |x| for |x| below 1.
// Every lane works through every case and keeps its own; the cases for a reduced argument of
// +ln 2 and for very large or negative arguments are never reached from there and left out.
template <typename F, typename I>
BRULK_KERNEL_STEP F expm1ForTanh (const F& u) noexcept
{
    const auto bits = bitsOf (u);
    const auto magnitude = bits & I (magnitudeMask);
    const auto negative = bits < I (0);

    // u = k ln 2 + r, with r within half ln 2 of 0 and its rounding error c.
    const auto nearLn2 = magnitude < I (threeHalvesLn2Bits);
    const auto nearest = truncated (F (inverseLn2) * u + select (negative, F (-0.5f), F (0.5f)));
    const auto times = converted (nearest);
    const auto high = select (nearLn2, u + F (ln2High), u - times * F (ln2High));
    const auto low = select (nearLn2, F (-ln2Low), times * F (ln2Low));
    const auto reduced = high - low;
    const auto c = (high - reduced) - low;
    const auto isReduced = magnitude > I (halfLn2Bits);
    const auto r = select (isReduced, reduced, u);
    const auto k = select (isReduced, select (nearLn2, I (-1), nearest), I (0));

    // expm1 (r) from a rational approximation in r^2 / 2.
    const auto halfR = F (0.5f) * r;
    const auto halfRSquared = r * halfR;
    const auto r1 = F (1.0f) + halfRSquared * (F (q1) + halfRSquared * (F (q2) + halfRSquared * (F (q3) + halfRSquared * (F (q4) + halfRSquared * F (q5)))));
    const auto t = F (3.0f) - r1 * halfR;
    const auto e = halfRSquared * ((r1 - t) / (F (6.0f) - r * t));
    const auto atZero = r - (r * e - halfRSquared);

    // Scaled back by 2^k, with c taken into account, in the way that keeps the most bits for k.
    const auto error = (r * (e - c) - c) - halfRSquared;
    const auto atMinusOne = F (0.5f) * (r - error) - F (0.5f);
    const auto far = scaledByPowerOfTwo (F (1.0f) - (error - r), k) - F (1.0f);
    const auto powerOfMinusK = powerOfTwoToMinus (k);
    const auto upTo22 = scaledByPowerOfTwo ((F (1.0f) - powerOfMinusK) - (error - r), k);
    const auto from23 = scaledByPowerOfTwo ((r - (error + powerOfMinusK)) + F (1.0f), k);

    auto result = select (k < I (23), upTo22, from23);
    result = select ((k < I (-1)) | (k > I (56)), far, result);
    result = select (k == I (-1), atMinusOne, result);
    result = select (k == I (0), atZero, result);
    return select (magnitude < I (expm1TinyBits), u - ((F (huge) + u) - (F (huge) + u)), result);
}

template <typename F, typename I>
BRULK_KERNEL_STEP F tanhInLanes (const F& x) noexcept
{
    const auto bits = bitsOf (x);
    const auto magnitudeBits = bits & I (magnitudeMask);
    const auto magnitude = floatOf (magnitudeBits);
    const auto negative = bits < I (0);

    // tanh |x| = -expm1 (-2 |x|) / (expm1 (-2 |x|) + 2) below 1, 1 - 2 / (expm1 (2 |x|) + 2) above.
    const auto belowOne = magnitudeBits < I (oneBits);
    const auto t = expm1ForTanh<F, I> (select (belowOne, F (-2.0f) * magnitude, F (2.0f) * magnitude));
    auto z = select (belowOne, negated (t) / (t + F (2.0f)), F (1.0f) - F (2.0f) / (t + F (2.0f)));
    z = select (magnitudeBits < I (twentyTwoBits), z, F (1.0f));

    const auto result = select (negative, negated (z), z);
    const auto tiny = x * (F (1.0f) + x);
    const auto notFinite = F (1.0f) / x + select (negative, F (-1.0f), F (1.0f));
    return select (magnitudeBits < I (tanhTinyBits), tiny, select (magnitudeBits < I (infinityBits), result, notFinite));
}

// Each path works through the values it has whole groups of lanes for; returns how many.
#if BRULK_SSE2
int tanhsInSse2Lanes (float* values, int count) noexcept
{
    int i = 0;

    for (; i + 4 <= count; i += 4)
        _mm_storeu_ps (values + i, tanhInLanes<Floats4, Ints4> (Floats4 (_mm_loadu_ps (values + i))).value);

    return i;
}
#endif

#if BRULK_AVX2
BRULK_AVX2_FUNCTION int tanhsInAvx2Lanes (float* values, int count) noexcept
{
    int i = 0;

    for (; i + 8 <= count; i += 8)
        _mm256_storeu_ps (values + i, tanhInLanes<Floats8, Ints8> (Floats8 (_mm256_loadu_ps (values + i))).value);

    return i;
}
#endif
} // namespace

float tanhOf (float x) noexcept
{
    return tanhInLanes<float, int32_t> (x);
}

void tanhsOf (float* values, int count) noexcept
{
    int done = 0;

   #if BRULK_AVX2
    if (mayTakeVectorPath (VectorPath::avx2))
        done = tanhsInAvx2Lanes (values, count);
   #endif

   #if BRULK_SSE2
    if (mayTakeVectorPath (VectorPath::sse2))
        done += tanhsInSse2Lanes (values + done, count - done);
   #endif

    for (int i = done; i < count; ++i)
        values[i] = tanhOf (values[i]);
}
