#pragma once

// An exact comparison of two numbers, meant as one: the same value decides, as where a setting of
// exactly zero switches a stage off or a cached input must keep its very value. (The framework has
// its own from version 8 on; this one needs no framework.)
template <typename Value>
constexpr bool exactlyEqual (Value a, Value b) noexcept
{
   #if defined (__GNUC__)
    #pragma GCC diagnostic push
    #pragma GCC diagnostic ignored "-Wfloat-equal"
   #endif
    return a == b;
   #if defined (__GNUC__)
    #pragma GCC diagnostic pop
   #endif
}
