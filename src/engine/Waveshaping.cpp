/*
 * One-off shaper evaluations and offset tanhs.
 */
#include "Waveshaping.h"

float characterShape (float x, float amount) noexcept
{
    return Shaper (amount, tanhOf (0.08f * amount)) (x);
}

float shaperOffsetTanh (float amount) noexcept
{
    // An inactive shaper's mix never reads its offset tanh, so 0 serves.
    return amount > Shaper::activeAbove ? tanhOf (0.08f * amount) : 0.0f;
}
