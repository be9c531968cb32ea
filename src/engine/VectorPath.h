#pragma once

// The vector paths the engine's kernels (the oscillators', the tanh's) choose from, narrowest first.
enum class VectorPath { none, sse2, avx2, avx512 };

// The kernels take the widest vector path that the processor offers, up to this limit (normally
// the widest), so that tests and measurements reach the narrower ones.
void limitVectorPath (VectorPath widest) noexcept;

// Whether a kernel may take a path: the processor has it (asked once, at load) and the limit allows it.
bool mayTakeVectorPath (VectorPath path) noexcept;
