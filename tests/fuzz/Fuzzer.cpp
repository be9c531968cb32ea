#include "HostileInputs.h"

#include <juce_events/juce_events.h>

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    static const juce::ScopedJuceInitialiser_GUI framework;
    return 0;
}

// BRULK_FUZZ_TARGET names the function of HostileInputs.h that this fuzzer drives.
extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    BRULK_FUZZ_TARGET (data, size);
    return 0;
}
