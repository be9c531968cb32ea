#pragma once

#include <juce_core/juce_core.h>

// An exact comparison of two numbers, meant as one: the same value decides, as where a setting of
// exactly zero switches a stage off or a cached input must keep its very value. (The framework has
// its own from version 8 on.)
template <typename Value>
constexpr bool exactlyEqual (Value a, Value b) noexcept
{
    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wfloat-equal")
    return a == b;
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE
}
