#pragma once

#include <array>

// The oscillators' inner loops over a run of samples: exact sines of phases, and the phases of a
// group of voices advanced side by side. On x86-64 they take a vector path: SSE2, which every such
// processor has, works on two doubles at a time; AVX2 (with its fused multiply-add), where the
// processor has it (asked once, at load), on four. Elsewhere they work one value at a time. Every
// path gives the same bits: the phases by the same operations lane by lane, the sines because each
// path either proves that its value narrows to the library's or asks the library.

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

// Voices are rendered in groups of up to four, one lane each; a voice has four oscillators: main 1
// and 2, sub 1 and 2.
constexpr int maxGroupVoices = 4;
constexpr int oscillatorsPerVoice = 4;

// One value per oscillator and voice of a group: [oscillator][voice].
using GroupValues = std::array<std::array<double, maxGroupVoices>, oscillatorsPerVoice>;

// Per oscillator, the start of its values for a run of samples, the group's voices side by side:
// row[i * voices + v] belongs to voice v at sample i.
using GroupRows = std::array<double*, oscillatorsPerVoice>;
using GroupConstRows = std::array<const double*, oscillatorsPerVoice>;

// Writes each oscillator's phase at each of length samples to its row, advancing it past every
// sample by its step: the same one throughout, or each sample's own. A phase that leaves [0, 1) is
// wrapped back into it (the sum minus its floor). The phases start from, and are left in, phases.
// A group holds 1, 2 or 4 voices.
void runPhases (int voices, GroupValues& phases, const GroupValues& step, const GroupRows& rows, int length) noexcept;
void runPhases (int voices, GroupValues& phases, const GroupConstRows& steps, const GroupRows& rows, int length) noexcept;
