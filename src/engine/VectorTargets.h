#pragma once

// The vector instructions the engine's kernels are compiled for. SSE2 is part of every x86-64
// processor; the AVX2 and AVX-512 paths are compiled in functions of their own, taken where the
// processor has those instructions.

#if defined (__x86_64__) || defined (_M_X64)
 #include <emmintrin.h>
 #define BRULK_SSE2 1
#else
 #define BRULK_SSE2 0
#endif

// GCC and Clang compile the AVX2 and AVX-512 paths in functions of their own, for those
// instructions and their fused multiply-add.
#if BRULK_SSE2 && (defined (__GNUC__) || defined (__clang__))
 #include <immintrin.h>
 #define BRULK_AVX2 1
 #define BRULK_AVX2_FUNCTION __attribute__ ((target ("avx2,fma")))
 #define BRULK_AVX512_FUNCTION __attribute__ ((target ("avx512f,avx512dq,avx2,fma")))
#else
 #define BRULK_AVX2 0
#endif

// A kernel's steps are inlined into the function of their vector path in every build, optimised or
// not: code compiled for AVX2 (or AVX-512) and code that is not pass those registers differently,
// so no call between them may take or return one.
#if defined (__GNUC__) || defined (__clang__)
 #define BRULK_KERNEL_STEP inline __attribute__ ((always_inline))
#else
 #define BRULK_KERNEL_STEP __forceinline
#endif
