/*
 * Gates the kernels' vector paths: the processor's AVX2 and AVX-512 support is asked once at
 * static initialisation, and a path is allowed only where both the processor and the stored limit
 * allow it.
 */
#include "VectorPath.h"

#include "VectorTargets.h"

#include <atomic>

namespace
{
std::atomic<VectorPath> widestPath { VectorPath::avx512 };

#if BRULK_AVX2
const bool processorHasAvx2 = []
{
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx2") != 0 && __builtin_cpu_supports ("fma") != 0;
}();

const bool processorHasAvx512 = processorHasAvx2 && __builtin_cpu_supports ("avx512f") != 0
                                && __builtin_cpu_supports ("avx512dq") != 0;
#endif
} // namespace

bool mayTakeVectorPath (VectorPath path) noexcept
{
   #if BRULK_AVX2
    if ((path == VectorPath::avx2 && ! processorHasAvx2) || (path == VectorPath::avx512 && ! processorHasAvx512))
        return false;
   #endif

    // Compares by the enum's order, narrowest first, so any limit from sse2 up admits sse2.
    return widestPath.load (std::memory_order_relaxed) >= path;
}

void limitVectorPath (VectorPath widest) noexcept
{
    widestPath.store (widest, std::memory_order_relaxed);
}
