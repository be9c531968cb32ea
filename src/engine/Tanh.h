#pragma once

// tanh in single precision, with the same bits on every machine and in every path. It follows the
// classic single-precision algorithm (tanh from expm1 of twice the argument, expm1 from a reduced
// argument and a rational approximation), which is how the GNU C library's tanhf has long computed
// it: there the results are that library's, bit for bit, whether one value is asked for or many.

float tanhOf (float x) noexcept;

// Replaces each of count values by its tanhOf; on x86-64 four or eight at a time.
void tanhsOf (float* values, int count) noexcept;
