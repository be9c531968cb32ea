#include "HostileInputs.h"

#include <juce_events/juce_events.h>

// Parameter trees need the message manager. A fuzzer ends with exit(), so it is never shut down:
// shutting it down from a static destructor would race the framework's own static teardown.
extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    juce::initialiseJuce_GUI();
    return 0;
}

// BRULK_FUZZ_TARGET names the function of HostileInputs.h that this fuzzer drives.
extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    BRULK_FUZZ_TARGET (data, size);
    return 0;
}
