#include "engine/Tanh.h"
#include "engine/VectorPath.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace
{
uint32_t bitsOf (float x)
{
    uint32_t bits;
    std::memcpy (&bits, &x, sizeof (bits));
    return bits;
}

float floatOf (uint32_t bits)
{
    float x;
    std::memcpy (&x, &bits, sizeof (x));
    return x;
}

// Every 4099th bit pattern (about a million values: both signs, subnormals, infinities and NaNs),
// and each side of every bound at which the algorithm changes its way: 2^-55, the reduced
// argument's bounds (half and three halves of ln 2, 2^-25, seen from tanh's argument), 1 and 22.
std::vector<float> sweep()
{
    std::vector<float> values;

    for (uint64_t bits = 0; bits <= 0xffffffffu; bits += 4099)
        values.push_back (floatOf ((uint32_t) bits));

    for (const uint32_t bound : { 0x24000000u, 0x32800000u, 0x3e317218u, 0x3f051592u, 0x3f800000u, 0x41b00000u, 0x7f800000u })
        for (uint32_t bits = bound - 2; bits <= bound + 2; ++bits)
            for (const uint32_t sign : { 0u, 0x80000000u })
                values.push_back (floatOf (bits | sign));

    return values;
}

// The engine runs with subnormal numbers flushed to zero; the tools and tests without.
template <typename Check>
void withAndWithoutSubnormals (Check&& check)
{
    check ("with subnormals");
    const juce::ScopedNoDenormals flushed;
    check ("subnormals flushed");
}
} // namespace

TEST (Tanh, EveryVectorPathGivesTheBitsOfOneValueAtATime)
{
    const auto values = sweep();

    withAndWithoutSubnormals ([&] (const char* mode)
    {
        for (const auto path : { VectorPath::avx512, VectorPath::avx2, VectorPath::sse2, VectorPath::none })
        {
            limitVectorPath (path);
            auto many = values;
            tanhsOf (many.data(), (int) many.size());

            for (size_t i = 0; i < values.size(); ++i)
                if (bitsOf (many[i]) != bitsOf (tanhOf (values[i])))
                {
                    ADD_FAILURE() << mode << ", vector path " << (int) path << ": tanh of bits " << std::hex << bitsOf (values[i])
                                  << " is " << bitsOf (many[i]) << ", one at a time " << bitsOf (tanhOf (values[i]));
                    break;
                }
        }

        limitVectorPath (VectorPath::avx512);
    });
}

TEST (Tanh, GivesTheCLibrarysBitsWhereTheLibraryUsesTheSameAlgorithm)
{
   #if defined (__GLIBC__) && __GLIBC__ == 2 && __GLIBC_MINOR__ <= 40
    const auto values = sweep();

    withAndWithoutSubnormals ([&] (const char* mode)
    {
        for (const auto x : values)
        {
            const volatile float input = x;  // asked of the library at run time, never folded while compiling
            const auto expected = std::tanh ((float) input);

            if (bitsOf (tanhOf (x)) != bitsOf (expected))
            {
                ADD_FAILURE() << mode << ": tanh of bits " << std::hex << bitsOf (x) << " is " << bitsOf (tanhOf (x))
                              << ", the library's " << bitsOf (expected);
                break;
            }
        }
    });
   #else
    GTEST_SKIP() << "this C library computes tanhf its own way";
   #endif
}
