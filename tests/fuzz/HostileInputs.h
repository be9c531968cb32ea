#pragma once

#include <cstddef>
#include <cstdint>

// What a hostile or broken host can hand the instrument. Each call builds a fresh instance, feeds it
// the input and aborts (so that the fuzzer reports it) if the instance is left broken: a parameter that
// is not finite or out of its range, or a normal block afterwards that gives non-finite samples.

// The bytes as a saved state block given to setStateInformation.
void restoreArbitraryState (const uint8_t* data, size_t size);

// The bytes as a sample rate, then blocks of arbitrary sizes, parameter values and MIDI events.
void processArbitraryBlocks (const uint8_t* data, size_t size);

// The bytes as a state a host restores through the built VST3 module's IComponent::setState: the
// framework's client code that takes it apart is fed too. Aborts if the component saves no state, or
// one with a parameter that is not finite or out of its range.
void restoreArbitraryVst3State (const uint8_t* data, size_t size);
