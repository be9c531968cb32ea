#pragma once

#include <array>

// The oscillators' inner loops over a run of samples: exact sines of phases, and a voice's four
// phases advanced side by side. On x86-64 they take a vector path: SSE2, which every such processor
// has, works on two doubles at a time; AVX2, where the processor has it (asked once, at load), on
// four. Elsewhere they work one value at a time. Every path gives the same bits: the same
// operations in the same order and precision, lane by lane.

// The vector paths, narrowest first.
enum class VectorPath { none, sse2, avx2 };

// The kernels take the widest vector path that the processor offers, up to this limit (normally
// the widest), so that tests and measurements reach the narrower ones.
void limitVectorPath (VectorPath widest) noexcept;

// sin (2 pi phase) narrowed to single precision: exactly (float) std::sin (2 pi phase), mostly
// without calling it.
float sineOfPhase (double phase) noexcept;

// sineOfPhase of each of length phases.
void sinesOfPhases (const double* phases, float* sines, int length) noexcept;

// One value for each of a voice's four oscillators: main 1 and 2, sub 1 and 2.
using FourValues = std::array<double, 4>;

// Per oscillator, the start of its values for a run of samples.
using FourRows = std::array<double*, 4>;
using FourConstRows = std::array<const double*, 4>;

// Writes each oscillator's phase at each of length samples to its row of phases, advancing it past
// every sample by its step: the same one throughout, or each sample's own (steps[k][i]). A phase
// that leaves [0, 1) is wrapped back into it. The phases start from the voice's phase fields and
// are left there.
void runPhases (const std::array<double*, 4>& voicePhases, const FourValues& step, const FourRows& phases, int length) noexcept;
void runPhases (const std::array<double*, 4>& voicePhases, const FourConstRows& steps, const FourRows& phases, int length) noexcept;
